// The numbers by which settings and results name symbologies. Applications store them, so they never change.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace NSZentrova {

// What can be switched on in a configuration.
enum class DecoderType {
    kAztec = 0,
    kAztecCompact = 1,
    kQR = 2,
    kQRMicro = 3,
    kCode128 = 4,
    kCode93 = 5,
    kCode39 = 6,
    kCodabar = 7,
    kCode11 = 8,
    kMsi = 9,
    kUpcA = 10,
    kUpcE = 11,
    kUpcE1 = 12,
    kEan13 = 13,
    kEan8 = 14,
    kPDF417 = 15,
    kPDF417Micro = 16,
    kDatamatrix = 17,
    kCode25 = 18,
    kInterleaved25 = 19,
    kITF14 = 20,
    kIATA25 = 21,
    kMatrix25 = 22,
    kDatalogic25 = 23,
    kCOOP25 = 24,
    kCode32 = 25,
    kTelepen = 26,
    kDotcode = 27,
    kIDDocument = 28,
    kDatabar14 = 29,
    kDatabarLimited = 30,
    kDatabarExpanded = 31,
    kPostalIMB = 32,
    kPostnet = 33,
    kPlanet = 34,
    kAustralianPost = 35,
    kRoyalMail = 36,
    kKIX = 37,
    kJapanesePost = 38,
    kMaxiCode = 39,
    kOCRText = 40,
};
inline constexpr std::size_t kDecoderTypeCount = 41;

// What a result is.
enum class BarcodeType {
    kAztec = 0,
    kAztecCompact = 1,
    kQR = 2,
    kQRMicro = 3,
    kCode128 = 4,
    kCode93 = 5,
    kCode39 = 6,
    kCodabar = 7,
    kCode11 = 8,
    kMsi = 9,
    kUpcA = 10,
    kUpcE = 11,
    kUpcE1 = 12,
    kEan13 = 13,
    kEan8 = 14,
    kPDF417 = 15,
    kPDF417Micro = 16,
    kDatamatrix = 17,
    kCode25 = 18,
    kInterleaved25 = 19,
    kITF14 = 20,
    kIATA25 = 21,
    kMatrix25 = 22,
    kDatalogic25 = 23,
    kCOOP25 = 24,
    kCode32 = 25,
    kTelepen = 26,
    kDotcode = 27,
    kDocument = 28,  // a located identity document
    kMRZ = 29,       // its machine-readable zone
    kDatabar14 = 32,
    kDatabarLimited = 33,
    kDatabarExpanded = 34,
    kPostalIMB = 35,
    kPostnet = 36,
    kPlanet = 37,
    kAustralianPost = 38,
    kRoyalMail = 39,
    kKIX = 40,
    kJapanesePost = 41,
    kMaxiCode = 42,
    kOCRText = 43,
};

// The linear engine is asked for symbologies by their barcode type.
using ZVSymbology = BarcodeType;

constexpr bool IsKnown(DecoderType type) { return static_cast<std::size_t>(type) < kDecoderTypeCount; }

// Barcode types from DataBar on lie this far above their decoder type.
inline constexpr int kBarcodeTypeShift = 3;

constexpr BarcodeType BarcodeTypeOf(DecoderType type) {
    return static_cast<BarcodeType>(static_cast<int>(type) + (type > DecoderType::kIDDocument ? kBarcodeTypeShift : 0));
}

constexpr DecoderType DecoderTypeOf(BarcodeType type) {
    if (type == BarcodeType::kMRZ) return DecoderType::kIDDocument;
    return static_cast<DecoderType>(static_cast<int>(type) - (type > BarcodeType::kMRZ ? kBarcodeTypeShift : 0));
}

// Symbologies of one row of bars, postal ones included, or of several such rows (stacked DataBar).
constexpr bool IsLinear(BarcodeType type) {
    using enum BarcodeType;
    return (type >= kCode128 && type <= kEan8) || (type >= kCode25 && type <= kTelepen) ||
           (type >= kDatabar14 && type <= kJapanesePost);
}
constexpr bool IsRetail(BarcodeType type) { return type >= BarcodeType::kUpcA && type <= BarcodeType::kEan8; }
constexpr bool IsDatabar(BarcodeType type) {
    return type >= BarcodeType::kDatabar14 && type <= BarcodeType::kDatabarExpanded;
}
constexpr bool IsPostal(BarcodeType type) {
    return type >= BarcodeType::kPostalIMB && type <= BarcodeType::kJapanesePost;
}

// Every decoder type, in the order in which they are listed to an application.
std::span<const DecoderType> AllDecoderTypes();

// Display names; empty for an unknown type.
std::string_view TypeName(DecoderType type);
std::string_view TypeName(BarcodeType type);

}  // namespace NSZentrova
