// POSTNET and PLANET, the two-state USPS codes: five bars for each digit between two tall frame bars, the last digit a
// check that makes the digits add up to a multiple of ten. PLANET is POSTNET with tall and short bars exchanged.
#pragma once

#include <string>

#include "linear/postal/bar_states.h"
#include "linear/scan/oned_base.h"

namespace NSZentrova::linear::Postnet {

// The fields of the digits; each is empty where they have none. `message` says why they are not a valid symbol.
struct ZVPostnetDecodedInfo {
    std::string text;
    std::string postnetType;  // "A", "B", "C" or "DPBC", after the number of digits
    std::string service;
    std::string zip;
    std::string plus4;
    std::string deliveryPoint;
    std::string trackingNumber;
    std::string checkDigit;
    std::string message;
    bool success = false;
};

ZVPostnetDecodedInfo ParsePostnet(const std::string& digits);
ZVPostnetDecodedInfo ParsePlanet(const std::string& digits);

// None unless the bars are a valid symbol of the code in this reading. A tall bar may be of any of the long types.
DecodedSymbol Decode(BarReading bars, bool planet);

}  // namespace NSZentrova::linear::Postnet
