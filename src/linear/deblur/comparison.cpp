#include "linear/deblur/comparison.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "linear/deblur/comparison.cpp"
#include <hwy/foreach_target.h>

#include "imaging/kernels/simd.h"

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::HWY_NAMESPACE {

using linear::Templates::kWindowLength;
using linear::Templates::TemplateColumns;
using linear::Templates::TMTemplateDescriptor;

// Calls step(tag, i) for i from `first` to `end`, a whole vector at a time, the last one overlapping those before. The
// templates come in rows of twenty, which vectors of up to sixteen lanes cover in two steps.
template <class Step>
HWY_INLINE void ForEachTemplates(std::ptrdiff_t first, std::ptrdiff_t end, Step step) {
    const hn::CappedTag<int16_t, 16> d;
    const auto lanes = static_cast<std::ptrdiff_t>(hn::Lanes(d));
    if (end - first < lanes) return ForEachVector<int16_t>(first, end, step);
    for (std::ptrdiff_t i = first; i < end; i += lanes) step(d, std::min(i, end - lanes));
}

// Seen inverted, a template's slopes change sign and its peaks are valleys.
void ScreenColumns(const TMTemplateDescriptor& window, const TemplateColumns& models, bool inverted, int first, int end,
                   uint8_t* alike) {
    constexpr TMTemplateDescriptor kTolerance{
        .meanSlope = 8, .drop = 78, .lineDeviation = 30, .peakCount = 2, .valleyCount = 2};
    const int16_t* peaks = (inverted ? models.valleyCounts : models.peakCounts).data();
    const int16_t* valleys = (inverted ? models.peakCounts : models.valleyCounts).data();
    ForEachTemplates(first, end, [&](auto d, std::ptrdiff_t i) HWY_ATTR {
        const auto within = [&](int value, const int16_t* fields, bool negated, int tolerance) HWY_ATTR {
            const auto model = hn::LoadU(d, fields + i);
            const auto difference = hn::Sub(hn::Set(d, static_cast<int16_t>(value)), negated ? hn::Neg(model) : model);
            return hn::Lt(hn::Abs(difference), hn::Set(d, static_cast<int16_t>(tolerance + 1)));
        };
        const auto passes = hn::And(
            hn::And(within(window.drop, models.drops.data(), inverted, kTolerance.drop),
                    within(window.meanSlope, models.meanSlopes.data(), inverted, kTolerance.meanSlope)),
            hn::And(hn::And(within(window.peakCount, peaks, false, kTolerance.peakCount),
                            within(window.valleyCount, valleys, false, kTolerance.valleyCount)),
                    within(window.lineDeviation, models.lineDeviations.data(), false, kTolerance.lineDeviation)));
        const hn::Rebind<uint8_t, decltype(d)> bytes;
        hn::StoreU(hn::DemoteTo(bytes, hn::IfThenElseZero(passes, hn::Set(d, 1))), bytes, alike + i);
    });
}

// The differences are at most 127 and their changes at most 127, so each fits a lane of 16 bits, as do their sums.
void MeasureColumns(const int8_t* window, const TemplateColumns& models, bool inverted, int trim, int first, int end,
                    uint16_t* roughness) {
    ForEachTemplates(first, end, [&](auto d, std::ptrdiff_t i) HWY_ATTR {
        const hn::Rebind<int8_t, decltype(d)> narrow;
        const auto flip = hn::Set(d, static_cast<int16_t>(inverted ? 127 : 0));
        const auto error = [&](int k) HWY_ATTR {
            const auto model = hn::PromoteTo(d, hn::LoadU(narrow, models.samples.data() + k * models.count + i));
            return hn::Abs(hn::Sub(hn::Set(d, static_cast<int16_t>(window[k])), hn::Xor(model, flip)));
        };
        auto previous = error(trim);
        auto sum = hn::Zero(d);
        for (int k = trim + 1; k < kWindowLength - trim; ++k) {
            const auto current = error(k);
            sum = hn::Add(sum, hn::Abs(hn::Sub(current, previous)));
            previous = current;
        }
        const hn::RebindToUnsigned<decltype(d)> unsignedLanes;
        hn::StoreU(hn::BitCast(unsignedLanes, sum), unsignedLanes, roughness + i);
    });
}

}  // namespace NSZentrova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace NSZentrova {

HWY_EXPORT(ScreenColumns);
HWY_EXPORT(MeasureColumns);

namespace linear::Templates {

void ScreenTemplates(const TMTemplateDescriptor& window, const TemplateColumns& models, bool inverted, int first,
                     int end, std::span<uint8_t> alike) {
    HWY_DYNAMIC_DISPATCH(ScreenColumns)(window, models, inverted, first, end, alike.data());
}

void MeasureRoughness(const Window& window, const TemplateColumns& models, Comparison how, int first, int end,
                      std::span<uint16_t> roughness) {
    HWY_DYNAMIC_DISPATCH(MeasureColumns)
    (window.samples.data(), models, how.inverted, how.trim, first, end, roughness.data());
}

}  // namespace linear::Templates
}  // namespace NSZentrova
#endif
