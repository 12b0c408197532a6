// One symbol, document or line of text that was read.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/point.h"
#include "foundation/text.h"
#include "model/types.h"

namespace NSZentrova {

struct BaseResult {
    BarcodeType barcodeType{};
    DecoderType decoderType{};
    std::string barcodeTypeName;
    std::vector<uint8_t> binaryData;
    std::string textualData;
    std::string characterSet;
    // In the pixels of the image that the decoder was given; an application receives those of its frame.
    ZVQuad location;
    std::vector<ZVPoint> polygonLocation;  // a closer outline; the engine uses `location` when there is none
    bool gs1 = false;
    bool linkageFlag = false;  // the symbol is one half of a GS1 composite
    std::map<std::string, std::string, std::less<>> extra;
    bool templateMatching = false;  // read from a blurred picture by likeness, not by measuring bars

    // Set by the engine.
    uint64_t timestampMs = 0;  // since 1970
    ZVPoint locationCenter;
    bool isCached = false;  // read in an earlier frame

    // Sets the three fields that name the symbology.
    void SetType(BarcodeType type) {
        barcodeType = type;
        decoderType = DecoderTypeOf(type);
        barcodeTypeName = TypeName(type);
    }
};

namespace ZentrovaResult {

// A payload as valid UTF-8, read in the named character set; an empty name means UTF-8.
inline std::string binaryToTextual(std::span<const uint8_t> bytes, std::string_view characterSet) {
    return byteArrayToStingUsingEncoding(bytes, characterSet);
}

}  // namespace ZentrovaResult
}  // namespace NSZentrova
