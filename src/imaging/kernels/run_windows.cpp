#include "imaging/kernels/run_windows.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imaging/kernels/run_windows.cpp"
#include <hwy/foreach_target.h>

#include "imaging/kernels/simd.h"

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::HWY_NAMESPACE {

// The narrowest and the widest of some pairs of runs.
template <class V>
struct PairRange {
    V narrowest;
    V widest;

    HWY_INLINE PairRange With(const PairRange& other) const {
        return {hn::Min(narrowest, other.narrowest), hn::Max(widest, other.widest)};
    }
};

// Whether every pair of the range rounds to `fewest` to `most` of the window's `modules`.
template <class D, class V>
HWY_INLINE hn::Mask<D> RoundsTo(D d, const PairRange<V>& pairs, V width, int modules, int fewest, int most) {
    const V scale = hn::Set(d, 2 * modules);
    return hn::AndNot(hn::Lt(hn::Mul(pairs.narrowest, scale), hn::Mul(width, hn::Set(d, 2 * fewest - 1))),
                      hn::Lt(hn::Mul(pairs.widest, scale), hn::Mul(width, hn::Set(d, 2 * most + 1))));
}

// A window that matches and whose module is large enough.
template <class D>
struct Match {
    hn::Mask<D> matches;
    hn::Mask<D> largeEnough;
};

// Whether the window spans at least `modules` of `leastHalfPixels` halves of a pixel.
template <class D, class V>
HWY_INLINE hn::Mask<D> IsLargeEnough(D d, V width, int modules, int leastHalfPixels) {
    return hn::Not(hn::Lt(hn::Add(width, width), hn::Set(d, leastHalfPixels * modules)));
}

// The windows around the runs `centre` + lane, each from the edges at offsets -5 to 6 of its central run. The first
// window that matches, in the order of RunWindow's list with the nine runs before the seven, gives the module.
template <class D>
HWY_INLINE hn::Mask<D> PassingWindows(D d, const int* edges, unsigned windows, int leastHalfPixels) {
    using namespace ZVImageProcessing_SW_SIMD;
    using V = hn::Vec<D>;
    const auto edge = [&](int offset) HWY_ATTR { return hn::LoadU(d, edges + offset); };
    const auto width = [&](int rings) HWY_ATTR { return hn::Sub(edge(rings + 1), edge(-rings)); };
    // The two pairs that start with runs `a` and `b` from the centre.
    const auto pairs = [&](int a, int b) HWY_ATTR {
        const V first = hn::Sub(edge(a + 2), edge(a));
        const V second = hn::Sub(edge(b + 2), edge(b));
        return PairRange<V>{hn::Min(first, second), hn::Max(first, second)};
    };
    auto passes = hn::FirstN(d, 0);
    auto matched = hn::FirstN(d, 0);
    const auto take = [&](const Match<D>& match) HWY_ATTR {
        passes = hn::Or(passes, hn::AndNot(matched, hn::And(match.matches, match.largeEnough)));
        matched = hn::Or(matched, match.matches);
    };
    const PairRange<V> inner = pairs(-1, 0);
    const PairRange<V> beside = pairs(-2, 1);
    if (windows & kSquareCentre) {
        const V across = width(2);
        take({hn::And(RoundsTo(d, beside, across, 7, 2, 2), RoundsTo(d, inner, across, 7, 3, 5)),
              IsLargeEnough(d, across, 7, leastHalfPixels)});
    }
    if ((windows & ~kSquareCentre) == 0) return passes;
    const PairRange<V> third = beside.With(pairs(-3, 2));
    const PairRange<V> fourth = third.With(pairs(-4, 3));
    if (windows & kNineRingsFreeCentre) {
        const V across = width(4);
        const auto narrowCentre =
            hn::Not(hn::Gt(hn::Mul(hn::Sub(edge(1), edge(0)), hn::Set(d, 2 * 9)), hn::Mul(across, hn::Set(d, 5))));
        take({hn::And(RoundsTo(d, fourth, across, 9, 2, 2), narrowCentre),
              IsLargeEnough(d, across, 9, leastHalfPixels)});
    }
    if (windows & kSevenRings) {
        const V across = width(3);
        take({RoundsTo(d, third.With(inner), across, 7, 2, 2), IsLargeEnough(d, across, 7, leastHalfPixels)});
    }
    if (windows & kElevenRings) {
        const V across = width(5);
        take({RoundsTo(d, fourth.With(inner).With(pairs(-5, 4)), across, 11, 2, 2),
              IsLargeEnough(d, across, 11, leastHalfPixels)});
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
