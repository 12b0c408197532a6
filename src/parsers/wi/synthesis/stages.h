// The operations on whole planes. Their roundings are part of the format.
#pragma once

#include <span>

#include "parsers/wi/stream/bit_reader.h"
#include "parsers/wi/synthesis/kernels.h"

namespace NSZentrova::wi {

// Reads the coarsest level of one component.
CoefficientPlane WiDecodeLowBand(WiBitReader& reader, Size size, int stepValue, int component);

// Enlarges the low band of a level to the level's size.
CoefficientPlane WiUpsampleLevel(const CoefficientPlane& low, Size size);
// The same for the finest level, in whole grey levels.
BytePlane WiPlaneToPixels(const CoefficientPlane& low, Size size);

CoefficientPlane WiSharpenPlane(const CoefficientPlane& source);

// These turn three planes of luminance and two chrominances into the output's colours. They apply one matrix and
// differ in rounding: the first is for the coarsest level, the second for planes that were built up unconverted.
void WiBaseColourTransform(std::span<CoefficientPlane> planes);
void LateColourTransform(std::span<CoefficientPlane> planes);
// What a detail coefficient of one component adds to each colour. Chrominance details are coded at half their value.
std::array<int32_t, 3> SpreadOverColours(int component, int32_t value);

}  // namespace NSZentrova::wi
