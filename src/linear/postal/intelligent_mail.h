// The USPS Intelligent Mail barcode: 65 four-state bars holding a 20-digit tracking code and a routing code of 0, 5, 9
// or 11 digits, under an 11-bit frame check.
#pragma once

#include <string>

#include "linear/postal/bar_states.h"
#include "linear/scan/oned_base.h"

namespace NSZentrova::linear::PostalIMB {

// The fields of a symbol; each is empty where the symbol has none.
struct ZVPostalIMBDecodedInfo {
    std::string text;  // every digit, tracking code first
    std::string barcodeId;
    std::string serviceType;
    std::string mailerId;
    std::string serialNumber;
    std::string zip;
    std::string plus4;
    std::string deliveryPoint;
};

// None unless the bars are a valid symbol in this reading.
std::optional<ZVPostalIMBDecodedInfo> Parse(BarReading bars);
DecodedSymbol Decode(BarReading bars);

}  // namespace NSZentrova::linear::PostalIMB
