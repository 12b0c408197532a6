#include "pdf417/pdf.h"

#include <algorithm>

#include "ecc/prime_field_correctors.h"
#include "pdf417/bit_stream.h"
#include "pdf417/detector/codeword_grid.h"
#include "pdf417/detector/micro_detector.h"
#include "pdf417/detector/standard_detector.h"

namespace NSZentrova::pdf417 {
namespace {

// A correction that uses up nearly all check codewords often turns a badly read symbol into another valid one. This is
// the chance that it would succeed on random values.
double ChanceOfAccident(const Correction& correction, int codewordCount) {
    const double values = GaloisField::PDF417_FIELD_929.Size();
    double chance = std::pow(values, -correction.spareChecks);
    for (int i = 0; i < correction.errors; ++i)
        chance *= (codewordCount - correction.erasures - i) / (values * (i + 1));
    return chance;
}

// The data codewords, the length descriptor first.
std::optional<std::vector<int>> CorrectedData(const PDFContainer& container) {
    constexpr double kMaxChanceOfAccident = 1e-5;
    const int count = static_cast<int>(container.codewords.size());
    if (container.checkCount >= count) return std::nullopt;
    std::vector<int> values(count);
    std::ranges::transform(container.codewords, values.begin(), &ZVPDFCodeword::value);
    const auto correction = ErrorsCorrectionZVM(GaloisField::PDF417_FIELD_929).Correct(values, container.checkCount);
    if (!correction || ChanceOfAccident(*correction, count) > kMaxChanceOfAccident) return std::nullopt;

    values.resize(count - container.checkCount);
    if (container.microVersion) values.insert(values.begin(), static_cast<int>(values.size()) + 1);  // it has none
    return values;
}

// The lines and the sides that bound them, in the opposite order.
void Reverse(ZVPDFPreLocation& preLocation) {
    std::ranges::reverse(preLocation.columnLines);
    for (Segment* side : {&preLocation.boundary.firstSide, &preLocation.boundary.secondSide})
        *side = {side->end, side->start};
}

}  // namespace

std::optional<BaseResult> PDF::Decode(std::vector<ZVPDFPreLocation> preLocations, Variants variants) {
    for (ZVPDFPreLocation& preLocation : preLocations) {
        if (deadline_.Passed()) break;
        if (auto result = ReadCandidate(preLocation, variants).result) return result;
    }
    return std::nullopt;
}

// Either symbology, read one way across the lines and then the other.
PDF::Attempt PDF::ReadCandidate(ZVPDFPreLocation& preLocation, Variants variants) {
    for (const bool reversed : {false, true}) {
        if (deadline_.Passed()) break;
        if (reversed) Reverse(preLocation);
        if (variants.standard)
            if (Attempt attempt = ReadStandard(preLocation); attempt.found) return attempt;
        if (variants.micro)
            if (Attempt attempt = ReadMicro(preLocation.boundary); attempt.found) return attempt;
    }
    return {};
}

PDF::Attempt PDF::ReadStandard(ZVPDFPreLocation& preLocation) {
    if (!DetectByPrelocation(container_, preLocation) || deadline_.Passed()) return {};
    if (auto result = DecodeCodewords()) return {true, std::move(result)};
    if (deadline_.Passed()) return {};
    // The grid read again along lines aligned to its best cells, only when the first reading is not enough.
    FilterOutCodewordsAndAlignLines(container_, preLocation);
    GetCodewords(container_, preLocation, GridPass::kAligned);
    if (deadline_.Passed()) return {};
    return {true, DecodeCodewords()};
}

PDF::Attempt PDF::ReadMicro(const ZVLinesBoundary& boundary) {
    const auto sighting = DetectMicro(container_, boundary);
    if (!sighting || deadline_.Passed()) return {};
    auto result = DecodeCodewords();
    if (result) {
        LocateMicroClosely(container_, *sighting);
        result->location = container_.corners;
    }
    return {true, std::move(result)};
}

std::optional<BaseResult> PDF::DecodeCodewords() const {
    const auto data = CorrectedData(container_);
    if (!data) return std::nullopt;
    const MicroVersion* micro = container_.microVersion;
    const auto message =
        micro && micro->isCompositeA ? PDFBitStream::DecodeCompositeA(*data) : PDFBitStream::Decode(*data);
    if (!message) return std::nullopt;

    BaseResult result;
    result.SetType(micro ? BarcodeType::kPDF417Micro : BarcodeType::kPDF417);
    result.binaryData.assign(message->bytes.begin(), message->bytes.end());
    result.textualData =
        message->eci.Text(result.binaryData, config_.encodingCharacterSet, config_.encodingCharacterSet);
    result.location = container_.corners;
    result.gs1 = result.linkageFlag = message->linked;
    if (message->linked) result.extra = {{"gs1", "1"}, {"link", "1"}};
    return result;
}

}  // namespace NSZentrova::pdf417
