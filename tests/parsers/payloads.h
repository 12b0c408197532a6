// Results made from payloads, without a picture.
#pragma once

#include <string_view>

#include "model/result.h"

namespace NSZentrova {

inline BaseResult ResultOf(std::string_view payload, bool gs1 = false) {
    BaseResult result;
    result.SetType(BarcodeType::kPDF417);
    result.binaryData.assign(payload.begin(), payload.end());
    result.gs1 = gs1;
    return result;
}

// The example of the AAMVA card design standard.
inline constexpr std::string_view kSampleLicence =
    "@\n\x1E\rANSI 636000090002DL00410278ZV03190008"
    "DLDAQT64235789\nDCSSAMPLE\nDDEN\nDACMICHAEL\nDDFN\nDADJOHN\nDDGN\nDCUJR\nDCAD\nDCBK\nDCDPH\nDBD06062016\n"
    "DBB06061986\nDBA12102024\nDBC1\nDAU068 in\nDAYBRO\nDAG2300 WEST BROAD STREET\nDAIRICHMOND\nDAJVA\n"
    "DAK232690000  \nDCF2424244747474786102204\nDCGUSA\nDCK123456789\nDDAF\nDDB06062008\nDDC06062009\nDDD1\r"
    "ZVZVA01\r";

// The example of ICAO Doc 9303.
inline constexpr std::string_view kSamplePassport =
    "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<"
    "L898902C36UTO7408122F1204159ZE184226B<<<<<10";

}  // namespace NSZentrova
