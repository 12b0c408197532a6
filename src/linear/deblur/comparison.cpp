#include "linear/deblur/comparison.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "linear/deblur/comparison.cpp"
#include <hwy/foreach_target.h>

#include "imaging/kernels/simd.h"

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::HWY_NAMESPACE {

using linear::Templates::kWhite;
using linear::Templates::kWindowLength;
using linear::Templates::TemplateColumns;
using linear::Templates::TMTemplateDescriptor;
using linear::Templates::Window;

// Calls step(tag, i) for i from `first` to `end`, a whole vector at a time, the last one overlapping those before. The
// templates come in rows of twenty, which vectors of up to sixteen lanes cover in two steps.
template <class Step>
HWY_INLINE void ForEachTemplates(std::ptrdiff_t first, std::ptrdiff_t end, Step step) {
    const hn::CappedTag<int16_t, 16> d;
    const auto lanes = static_cast<std::ptrdiff_t>(hn::Lanes(d));
    if (end - first < lanes) return ForEachVector<int16_t>(first, end, step);
    for (std::ptrdiff_t i = first; i < end; i += lanes) step(d, std::min(i, end - lanes));
}

// Whether the descriptors of the window and of the templates `i` + lane are alike. Seen inverted, a template's
// slopes change sign and its peaks are valleys.
template <class D>
HWY_INLINE hn::Mask<D> AreAlike(D d, const TMTemplateDescriptor& window, const TemplateColumns& models, bool inverted,
                                std::ptrdiff_t i) {
    constexpr TMTemplateDescriptor kTolerance{
        .meanSlope = 8, .drop = 78, .lineDeviation = 30, .peakCount = 2, .valleyCount = 2};
    const auto within = [&](int value, const std::vector<int16_t>& fields, bool negated, int tolerance) HWY_ATTR {
        const auto model = hn::LoadU(d, fields.data() + i);
        const auto difference = hn::Sub(hn::Set(d, static_cast<int16_t>(value)), negated ? hn::Neg(model) : model);
        return hn::Lt(hn::Abs(difference), hn::Set(d, static_cast<int16_t>(tolerance + 1)));
    };
    const auto& peaks = inverted ? models.valleyCounts : models.peakCounts;
    const auto& valleys = inverted ? models.peakCounts : models.valleyCounts;
    return hn::And(hn::And(within(window.drop, models.drops, inverted, kTolerance.drop),
                           within(window.meanSlope, models.meanSlopes, inverted, kTolerance.meanSlope)),
                   hn::And(hn::And(within(window.peakCount, peaks, false, kTolerance.peakCount),
                                   within(window.valleyCount, valleys, false, kTolerance.valleyCount)),
                           within(window.lineDeviation, models.lineDeviations, false, kTolerance.lineDeviation)));
}

// A window's samples against templates. Rather than invert each template, the window is inverted: the difference stays
// the same.
struct Columns {
    Columns(std::span<const int8_t, kWindowLength> samples, const TemplateColumns& templates, bool inverted)
        : models(templates.samples.data()), count(templates.count) {
        for (int k = 0; k < kWindowLength; ++k)
            window[k] = static_cast<int16_t>(inverted ? kWhite - samples[k] : samples[k]);
    }

    std::array<int16_t, kWindowLength> window;
    const int16_t* models;
    std::ptrdiff_t count;  // between two samples of a template
};

// The differences are at most 127 and their changes at most 127, so each fits a lane of 16 bits, as do their sums.
// To the templates `i` + lane, at sample k.
template <class D>
HWY_INLINE hn::Vec<D> Difference(D d, const Columns& columns, std::ptrdiff_t i, int k) {
    return hn::Abs(hn::Sub(hn::Set(d, columns.window[k]), hn::LoadU(d, columns.models + k * columns.count + i)));
}

// Adds to `sum` the sizes of the changes of the difference up to each sample from `from` to `end`. `previous` is the
// difference before `from`, and becomes the last.
template <class D, class V>
HWY_INLINE V AddChanges(D d, const Columns& columns, std::ptrdiff_t i, int from, int end, V& previous, V sum) {
#pragma GCC unroll 21
    for (int k = from; k < end; ++k) {
        const V current = Difference(d, columns, i, k);
        sum = hn::Add(sum, hn::Abs(hn::Sub(current, previous)));
        previous = current;
    }
    return sum;
}

void ScreenColumns(const TMTemplateDescriptor& window, const TemplateColumns& models, bool inverted, int first, int end,
                   uint8_t* alike) {
    ForEachTemplates(first, end, [&](auto d, std::ptrdiff_t i) HWY_ATTR {
        const hn::Rebind<uint8_t, decltype(d)> bytes;
        const auto ones = hn::IfThenElseZero(AreAlike(d, window, models, inverted, i), hn::Set(d, 1));
        hn::StoreU(hn::DemoteTo(bytes, ones), bytes, alike + i);
    });
}

// Trimmed by `Trim` samples at each end, so that the compiler lays the changes out one after the other.
template <int Trim>
void MeasureTrimmed(const Window& window, const TemplateColumns& models, bool inverted, int first, int end,
                    uint16_t* roughness) {
    const Columns columns(window.samples, models, inverted);
    ForEachTemplates(first, end, [&](auto d, std::ptrdiff_t i) HWY_ATTR {
        auto previous = Difference(d, columns, i, Trim);
        const auto sum = AddChanges(d, columns, i, Trim + 1, kWindowLength - Trim, previous, hn::Zero(d));
        const hn::RebindToUnsigned<decltype(d)> unsignedLanes;
        hn::StoreU(hn::BitCast(unsignedLanes, sum), unsignedLanes, roughness + i);
    });
}

void MeasureColumns(const Window& window, const TemplateColumns& models, bool inverted, int trim, int first, int end,
                    uint16_t* roughness) {
    (trim == 0 ? MeasureTrimmed<0> : MeasureTrimmed<1>)(window, models, inverted, first, end, roughness);
}

// Templates whose roughness has passed `most` are dropped every few changes, and a vector is given up with the last.
// Few are left at the end, and only their descriptors are screened.
template <int Trim>
bool FindTrimmed(const Window& window, const TemplateColumns& models, bool inverted, bool screened, int first, int end,
                 const uint8_t* admitted, int least, int most) {
    constexpr int kChangesBetweenChecks = 2;
    bool found = false;
    const Columns columns(window.samples, models, inverted);
    ForEachTemplates(first, end, [&](auto d, std::ptrdiff_t i) HWY_ATTR {
        if (found) return;
        const hn::Rebind<uint8_t, decltype(d)> bytes;
        auto open = hn::Ne(hn::PromoteTo(d, hn::LoadU(bytes, admitted + i)), hn::Zero(d));
        if (hn::AllFalse(d, open)) return;
        const auto highest = hn::Set(d, static_cast<int16_t>(most));
        auto previous = Difference(d, columns, i, Trim);
        auto sum = hn::Zero(d);
#pragma GCC unroll 10
        for (int k = Trim + 1; k < kWindowLength - Trim; k += kChangesBetweenChecks) {
            sum =
                AddChanges(d, columns, i, k, std::min(k + kChangesBetweenChecks, kWindowLength - Trim), previous, sum);
            open = hn::AndNot(hn::Gt(sum, highest), open);
            if (hn::AllFalse(d, open)) return;
        }
        open = hn::AndNot(hn::Lt(sum, hn::Set(d, static_cast<int16_t>(least))), open);
        if (screened) open = hn::And(open, AreAlike(d, window.descriptor, models, inverted, i));
        found = !hn::AllFalse(d, open);
    });
    return found;
}

bool FindAnyAsSmooth(const Window& window, const TemplateColumns& models, bool inverted, int trim, bool screened,
                     int first, int end, const uint8_t* admitted, int least, int most) {
    return (trim == 0 ? FindTrimmed<0> : FindTrimmed<1>)(window, models, inverted, screened, first, end, admitted,
                                                         least, most);
}

}  // namespace NSZentrova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace NSZentrova {

HWY_EXPORT(ScreenColumns);
HWY_EXPORT(MeasureColumns);
HWY_EXPORT(FindAnyAsSmooth);

namespace linear::Templates {

void ScreenTemplates(const TMTemplateDescriptor& window, const TemplateColumns& models, bool inverted, int first,
                     int end, std::span<uint8_t> alike) {
    HWY_DYNAMIC_DISPATCH(ScreenColumns)(window, models, inverted, first, end, alike.data());
}

void MeasureRoughness(const Window& window, const TemplateColumns& models, Comparison how, int first, int end,
                      std::span<uint16_t> roughness) {
    HWY_DYNAMIC_DISPATCH(MeasureColumns)
    (window, models, how.inverted, how.trim, first, end, roughness.data());
}

bool IsAnyAsSmooth(const Window& window, const TemplateColumns& models, Comparison how, bool screened, int first,
                   int end, std::span<const uint8_t> admitted, int least, int most) {
    return HWY_DYNAMIC_DISPATCH(FindAnyAsSmooth)(window, models, how.inverted, how.trim, screened, first, end,
                                                 admitted.data(), least, most);
}

}  // namespace linear::Templates
}  // namespace NSZentrova
#endif
