#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "foundation/text.h"

// The compaction of GS1 element strings that DataBar Expanded (ISO/IEC 24724) and the 2D component of a composite
// symbol (ISO/IEC 24723) share. Element strings are plain characters, with a group separator for FNC1.
namespace NSZentrova::databar {

// One bit (0 or 1) per entry, in symbol order.
using BitSpan = std::span<const uint8_t>;

// The `count` bits from `position`, most significant first. Bits past the end read as 0.
int GetIntFromBitStream(BitSpan bits, int position, int count);

// `value` in decimal, with leading zeros up to `width` digits.
std::string ZeroPadded(int value, int width);

// A 16-bit packed date as YYMMDD.
std::string DecodeDate(int packed);

// A general-purpose field, which starts in numeric mode. Empty when it holds only padding; none when it is malformed.
std::optional<std::string> DecodeGeneralPurposeData(BitSpan bits);

// The data of a 2D composite component, from its encodation method on. None when it is malformed or empty, or uses
// the method for AI (90), which is not supported.
std::optional<std::string> DecodeCompositeData(BitSpan bits);

}  // namespace NSZentrova::databar
