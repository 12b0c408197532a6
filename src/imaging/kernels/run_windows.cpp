#include "imaging/kernels/run_windows.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imaging/kernels/run_windows.cpp"
#include <hwy/foreach_target.h>

#include "imaging/kernels/simd.h"

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::HWY_NAMESPACE {

// Whether every pair, from the narrowest to the widest, rounds to `fewest` to `most` of the window's `modules`.
template <class D, class V>
HWY_INLINE hn::Mask<D> RoundsTo(D d, V narrowest, V widest, V width, int modules, int fewest, int most) {
    const V scale = hn::Set(d, 2 * modules);
    return hn::AndNot(hn::Lt(hn::Mul(narrowest, scale), hn::Mul(width, hn::Set(d, 2 * fewest - 1))),
                      hn::Lt(hn::Mul(widest, scale), hn::Mul(width, hn::Set(d, 2 * most + 1))));
}

// Whether the window spans at least `modules` of `leastHalfPixels` halves of a pixel.
template <class D, class V>
HWY_INLINE hn::Mask<D> IsLargeEnough(D d, V width, int modules, int leastHalfPixels) {
    return hn::Not(hn::Lt(hn::Add(width, width), hn::Set(d, leastHalfPixels * modules)));
}

// The windows around the runs `centre` + lane, each from the edges at offsets -5 to 6 of its central run. The first
// window that matches, in the order of RunWindow's list with the nine runs before the seven, gives the module.
// Vectors are kept in locals and passed by value, since scalable ones may not be members of a structure.
template <class D>
HWY_INLINE hn::Mask<D> PassingWindows(D d, const int* edges, unsigned windows, int leastHalfPixels) {
    using namespace ZVImageProcessing_SW_SIMD;
    using V = hn::Vec<D>;
    const auto edge = [&](int offset) HWY_ATTR { return hn::LoadU(d, edges + offset); };
    const auto width = [&](int rings) HWY_ATTR { return hn::Sub(edge(rings + 1), edge(-rings)); };
    const auto pair = [&](int run) HWY_ATTR { return hn::Sub(edge(run + 2), edge(run)); };
    auto passes = hn::FirstN(d, 0);
    auto matched = hn::FirstN(d, 0);
    // The pairs that start with runs -1 and 0 from the centre, then those out to -k and k - 1.
    const V innerNarrowest = hn::Min(pair(-1), pair(0));
    const V innerWidest = hn::Max(pair(-1), pair(0));
    V narrowest = hn::Min(pair(-2), pair(1));
    V widest = hn::Max(pair(-2), pair(1));
    if (windows & kSquareCentre) {
        const V across = width(2);
        const auto matches = hn::And(RoundsTo(d, narrowest, widest, across, 7, 2, 2),
                                     RoundsTo(d, innerNarrowest, innerWidest, across, 7, 3, 5));
        passes = hn::Or(passes, hn::AndNot(matched, hn::And(matches, IsLargeEnough(d, across, 7, leastHalfPixels))));
        matched = hn::Or(matched, matches);
    }
    if ((windows & ~kSquareCentre) == 0) return passes;
    narrowest = hn::Min(narrowest, hn::Min(pair(-3), pair(2)));
    widest = hn::Max(widest, hn::Max(pair(-3), pair(2)));
    const V thirdNarrowest = narrowest;
    const V thirdWidest = widest;
    narrowest = hn::Min(narrowest, hn::Min(pair(-4), pair(3)));
    widest = hn::Max(widest, hn::Max(pair(-4), pair(3)));
    if (windows & kNineRingsFreeCentre) {
        const V across = width(4);
        const auto narrowCentre =
            hn::Not(hn::Gt(hn::Mul(hn::Sub(edge(1), edge(0)), hn::Set(d, 2 * 9)), hn::Mul(across, hn::Set(d, 5))));
        const auto matches = hn::And(RoundsTo(d, narrowest, widest, across, 9, 2, 2), narrowCentre);
        passes = hn::Or(passes, hn::AndNot(matched, hn::And(matches, IsLargeEnough(d, across, 9, leastHalfPixels))));
        matched = hn::Or(matched, matches);
    }
    if (windows & kSevenRings) {
        const V across = width(3);
        const auto matches =
            RoundsTo(d, hn::Min(thirdNarrowest, innerNarrowest), hn::Max(thirdWidest, innerWidest), across, 7, 2, 2);
        passes = hn::Or(passes, hn::AndNot(matched, hn::And(matches, IsLargeEnough(d, across, 7, leastHalfPixels))));
        matched = hn::Or(matched, matches);
    }
    if (windows & kElevenRings) {
        const V across = width(5);
        const V elevenNarrowest = hn::Min(hn::Min(narrowest, innerNarrowest), hn::Min(pair(-5), pair(4)));
        const V elevenWidest = hn::Max(hn::Max(widest, innerWidest), hn::Max(pair(-5), pair(4)));
        const auto matches = RoundsTo(d, elevenNarrowest, elevenWidest, across, 11, 2, 2);
        passes = hn::Or(passes, hn::AndNot(matched, hn::And(matches, IsLargeEnough(d, across, 11, leastHalfPixels))));
    }
    return passes;
}

int ListWindowCentres(const int* edges, int first, int last, unsigned windows, int leastHalfPixels, int* centres) {
    const hn::ScalableTag<int32_t> d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    int count = 0;
    int centre = first;
    for (; centre + lanes <= last + 1; centre += lanes) {
        const auto passes = PassingWindows(d, edges + centre, windows, leastHalfPixels);
        if (!hn::AllFalse(d, passes))
            count += static_cast<int>(hn::CompressBlendedStore(hn::Iota(d, centre), passes, d, centres + count));
    }
    const hn::CappedTag<int32_t, 1> one;
    for (; centre <= last; ++centre) {
        centres[count] = centre;
        count += !hn::AllFalse(one, PassingWindows(one, edges + centre, windows, leastHalfPixels));
    }
    return count;
}

}  // namespace NSZentrova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace NSZentrova {

HWY_EXPORT(ListWindowCentres);

namespace ZVImageProcessing_SW_SIMD {

int FindWindowCentres(std::span<const int> edges, int first, int last, unsigned windows, int leastHalfPixels,
                      int* centres) {
    if (first > last) return 0;
    return HWY_DYNAMIC_DISPATCH(ListWindowCentres)(edges.data(), first, last, windows, leastHalfPixels, centres);
}

}  // namespace ZVImageProcessing_SW_SIMD
}  // namespace NSZentrova
#endif
