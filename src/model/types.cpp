/*
 * Gives symbologies their display names and their listing order. Both come from one constant
 * table, apart from two names for identity documents. The order is copied out of the table at
 * compile time, and names are found by searching it, with barcode types first mapped to their
 * decoder type.
 */
#include "model/types.h"

#include <algorithm>
#include <array>

namespace NSZentrova {
namespace {

struct Listing {
    DecoderType type;
    std::string_view name;
};

// The row order is independent of the enum's numbers. One row too many does not compile, but a
// missing one leaves a zeroed row at the end, which reads as a second kAztec with an empty name.
constexpr std::array<Listing, kDecoderTypeCount> kListings{{
    {DecoderType::kAztec, "Aztec"},
    {DecoderType::kAztecCompact, "Aztec Compact"},
    {DecoderType::kMaxiCode, "MaxiCode"},
    {DecoderType::kQR, "QR"},
    {DecoderType::kQRMicro, "QR Micro"},
    {DecoderType::kCode128, "Code 128"},
    {DecoderType::kCode93, "Code 93"},
    {DecoderType::kCode39, "Code 39"},
    {DecoderType::kTelepen, "Telepen"},
    {DecoderType::kDotcode, "Dotcode"},
    {DecoderType::kCode32, "Code 32"},
    {DecoderType::kCodabar, "Codabar"},
    {DecoderType::kCode11, "Code 11"},
    {DecoderType::kMsi, "MSI"},
    {DecoderType::kCode25, "Code 25"},
    {DecoderType::kIATA25, "IATA 25"},
    {DecoderType::kMatrix25, "Matrix 25"},
    {DecoderType::kDatalogic25, "Datalogic 25"},
    {DecoderType::kCOOP25, "COOP 25"},
    {DecoderType::kInterleaved25, "Interleaved 2 of 5"},
    {DecoderType::kITF14, "ITF 14"},
    {DecoderType::kUpcA, "Upc-A"},
    {DecoderType::kUpcE, "Upc-E"},
    {DecoderType::kUpcE1, "Upc-E1"},
    {DecoderType::kEan13, "Ean-13"},
    {DecoderType::kEan8, "Ean-8"},
    {DecoderType::kPDF417, "PDF 417"},
    {DecoderType::kPDF417Micro, "PDF 417 Micro"},
    {DecoderType::kDatamatrix, "Data Matrix"},
    {DecoderType::kDatabar14, "Databar 14"},
    {DecoderType::kDatabarLimited, "Databar Limited"},
    {DecoderType::kDatabarExpanded, "Databar Expanded"},
    {DecoderType::kPostalIMB, "Intelligent Mail"},
    {DecoderType::kPostnet, "Postnet"},
    {DecoderType::kPlanet, "Planet"},
    {DecoderType::kAustralianPost, "Australian Post"},
    {DecoderType::kRoyalMail, "Royal Mail"},
    {DecoderType::kJapanesePost, "Japanese Post"},
    {DecoderType::kKIX, "PostNL KIX"},
    {DecoderType::kIDDocument, "ID Document"},
    {DecoderType::kOCRText, "OCR Text"},
}};

// A constant with static storage, so the span that AllDecoderTypes returns stays valid.
constexpr auto kListingOrder = [] {
    std::array<DecoderType, kDecoderTypeCount> order{};
    std::ranges::transform(kListings, order.begin(), &Listing::type);
    return order;
}();

}  // namespace

std::span<const DecoderType> AllDecoderTypes() { return kListingOrder; }

std::string_view TypeName(DecoderType type) {
    const auto* listing = std::ranges::find(kListings, type, &Listing::type);
    return listing == kListings.end() ? "" : listing->name;
}

std::string_view TypeName(BarcodeType type) {
    // These two are named before the mapping, since both map to kIDDocument and would otherwise
    // read "ID Document". An example of the usual path: kMaxiCode is 42, less 3 gives 39, which is
    // listed as "MaxiCode".
    if (type == BarcodeType::kDocument) return "Document";
    if (type == BarcodeType::kMRZ) return "MRZ";
    return TypeName(DecoderTypeOf(type));
}

}  // namespace NSZentrova
