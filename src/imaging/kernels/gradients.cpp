// Edge direction and strength.
#include <array>
#include <type_traits>
#include <utility>

#include "imaging/kernels/kernels.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "imaging/kernels/gradients.cpp"
#include <hwy/foreach_target.h>

#include "imaging/kernels/simd.h"

HWY_BEFORE_NAMESPACE();
namespace NSZentrova::HWY_NAMESPACE {

// The constants of the edge step, made once for a band of rows: building them anew for every vector of pixels cost
// more than the comparisons that use them. Scalable vectors have no size known to the compiler, so they cannot be
// kept in a structure; there each is made where it is used, which is one broadcast.
template <class D>
struct EdgeConstants {
    // tan(2.5 + 5 k degrees) * 2^15, up to 45 degrees.
    static constexpr std::array<int16_t, 9> kBorders{1431, 4314, 7264, 10332, 13573, 17058, 20876, 25144, 30026};
    static constexpr int16_t kNoise = 100;               // a step of 25 greys
    static constexpr int16_t kMagnitudeScale = 26 << 9;  // 26 / 128 as a 16-bit fraction

#if HWY_HAVE_SCALABLE
    HWY_INLINE explicit EdgeConstants(D d) : d_(d) {}
    HWY_INLINE hn::Vec<D> Border(std::size_t k) const { return hn::Set(d_, kBorders[k]); }
    HWY_INLINE hn::Vec<D> Noise() const { return hn::Set(d_, kNoise); }
    HWY_INLINE hn::Vec<D> MagnitudeScale() const { return hn::Set(d_, kMagnitudeScale); }
    HWY_INLINE hn::Vec<D> QuarterTurn() const { return hn::Set(d_, kAngleBins / 2); }
    HWY_INLINE hn::Vec<D> HalfTurn() const { return hn::Set(d_, kAngleBins); }

private:
    D d_;
#else
    HWY_INLINE explicit EdgeConstants(D d)
        : borders_(Borders(d, std::make_index_sequence<kBorders.size()>())),
          noise_(hn::Set(d, kNoise)),
          magnitudeScale_(hn::Set(d, kMagnitudeScale)),
          quarterTurn_(hn::Set(d, kAngleBins / 2)),
          halfTurn_(hn::Set(d, kAngleBins)) {}
    HWY_INLINE hn::Vec<D> Border(std::size_t k) const { return borders_[k]; }
    HWY_INLINE hn::Vec<D> Noise() const { return noise_; }
    HWY_INLINE hn::Vec<D> MagnitudeScale() const { return magnitudeScale_; }
    HWY_INLINE hn::Vec<D> QuarterTurn() const { return quarterTurn_; }
    HWY_INLINE hn::Vec<D> HalfTurn() const { return halfTurn_; }

private:
    // Built whole, because the array's own constructor would not be compiled for the target's instructions.
    template <std::size_t... k>
    HWY_INLINE static std::array<hn::Vec<D>, kBorders.size()> Borders(D d, std::index_sequence<k...> /*indices*/) {
        return {hn::Set(d, kBorders[k])...};
    }

    std::array<hn::Vec<D>, kBorders.size()> borders_;
    hn::Vec<D> noise_;
    hn::Vec<D> magnitudeScale_;
    hn::Vec<D> quarterTurn_;
    hn::Vec<D> halfTurn_;
#endif
};

// The bin of atan(gx / gy), folded into half a turn. Instead of dividing, it counts the bin borders whose tangent the
// ratio exceeds, which stays in 16-bit lanes.
template <class D, class V>
HWY_INLINE V AngleBin(D d, const EdgeConstants<D>& constants, V gx, V gy) {
    const V x = hn::Abs(gx);
    const V y = hn::Abs(gy);
    const V smaller = hn::ShiftLeft<4>(hn::Min(x, y));
    const V larger = hn::ShiftLeft<5>(hn::Max(x, y));
    V bin = hn::Zero(d);
#pragma GCC unroll 9
    for (std::size_t k = 0; k < EdgeConstants<D>::kBorders.size(); ++k)
        bin = hn::Sub(bin, hn::VecFromMask(d, hn::Gt(smaller, hn::MulHigh(larger, constants.Border(k)))));
    bin = hn::IfThenElse(hn::Gt(x, y), hn::Sub(constants.QuarterTurn(), bin), bin);
    const auto falling = hn::And(hn::Lt(hn::Xor(gx, gy), hn::Zero(d)), hn::Gt(bin, hn::Zero(d)));
    return hn::IfThenElse(falling, hn::Sub(constants.HalfTurn(), bin), bin);
}

// A row's differences and smoothed sums across three neighbouring columns, from which the Sobel operator of every row
// that uses the row is made: g[x + 1] - g[x - 1], and g[x - 1] + 2 g[x] + g[x + 1].
template <class D, class V>
HWY_INLINE void LoadRowTerms(D d, const uint8_t* row, V& difference, V& sum) {
    const auto left = LoadWidened(d, row - 1);
    const auto right = LoadWidened(d, row + 1);
    difference = hn::Sub(right, left);
    sum = hn::Add(hn::Add(left, right), hn::ShiftLeft<1>(LoadWidened(d, row)));
}

template <class D, class V>
HWY_INLINE void StoreEdges(D d, const EdgeConstants<D>& constants, V gx, V gy, uint8_t* angles, uint8_t* magnitudes) {
    const auto strength = hn::Add(hn::Abs(gx), hn::Abs(gy));
    const auto isEdge = hn::Gt(strength, constants.Noise());
    if (hn::AllFalse(d, isEdge)) {  // the angle costs more than all the rest
        StoreNarrowed(d, hn::Zero(d), magnitudes);
        StoreNarrowed(d, hn::Zero(d), angles);
        return;
    }
    StoreNarrowed(d, hn::IfThenElseZero(isEdge, hn::MulHigh(strength, constants.MagnitudeScale())), magnitudes);
    StoreNarrowed(d, hn::IfThenElseZero(isEdge, AngleBin(d, constants, gx, gy)), angles);
}

// Those of the two that were made for vectors like `d`: whole ones, or the single lanes of a narrow image.
template <class D, class Whole, class Single>
HWY_INLINE const auto& ConstantsFor(D /*d*/, const Whole& whole, const Single& single) {
    if constexpr (std::is_same_v<EdgeConstants<D>, Whole>)
        return whole;
    else
        return single;
}

// Every `kStep`th row from `first` to `end` - 1, columns 1 to `last`. Each column of vectors goes down the rows, so
// that a source row is loaded and combined once for all the rows that use it.
template <int kStep>
HWY_INLINE void SobelRowsEvery(const uint8_t* grey, std::ptrdiff_t stride, int first, int end, int last,
                               uint8_t* angles, uint8_t* magnitudes) {
    const EdgeConstants whole(hn::ScalableTag<int16_t>{});
    const EdgeConstants single(hn::CappedTag<int16_t, 1>{});
    ForEachVectorOverlapping<int16_t>(1, last + 1, [=](auto d, std::ptrdiff_t x) HWY_ATTR {
        const EdgeConstants<decltype(d)>& constants = ConstantsFor(d, whole, single);
        const uint8_t* below = grey + (first - 1) * stride + x;
        auto aboveDifference = hn::Zero(d), aboveSum = aboveDifference, rowDifference = aboveDifference,
             rowSum = aboveDifference, nextDifference = aboveDifference, nextSum = aboveDifference;
        LoadRowTerms(d, below, aboveDifference, aboveSum);
        LoadRowTerms(d, below += stride, rowDifference, rowSum);
        const std::ptrdiff_t offset = first * stride + x;
        uint8_t* angle = angles + offset;
        uint8_t* magnitude = magnitudes + offset;
        for (int y = first; y < end; y += kStep, angle += kStep * stride, magnitude += kStep * stride) {
            LoadRowTerms(d, below += stride, nextDifference, nextSum);
            const auto gx = hn::Add(hn::Add(aboveDifference, nextDifference), hn::ShiftLeft<1>(rowDifference));
            StoreEdges(d, constants, gx, hn::Sub(nextSum, aboveSum), angle, magnitude);
            if constexpr (kStep == 1) {
                aboveDifference = rowDifference;
                aboveSum = rowSum;
                rowDifference = nextDifference;
                rowSum = nextSum;
            } else if (y + kStep < end) {
                aboveDifference = nextDifference;
                aboveSum = nextSum;
                LoadRowTerms(d, below += stride, rowDifference, rowSum);
            }
        }
    });
}

void SobelRows(const uint8_t* grey, std::ptrdiff_t stride, int first, int end, int step, int last, uint8_t* angles,
               uint8_t* magnitudes) {
    (step == 1 ? SobelRowsEvery<1> : SobelRowsEvery<2>)(grey, stride, first, end, last, angles, magnitudes);
}

}  // namespace NSZentrova::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace NSZentrova {

HWY_EXPORT(SobelRows);

void ZVImageProcessing_SW_SIMD::CreateAnglesMagnitudesImages(const ZVImage& grey, ZVImage& angles, ZVImage& magnitudes,
                                                             GradientRows rows, Deadline deadline) {
    angles.ResetLike(grey);
    magnitudes.ResetLike(grey);
    if (grey.Empty()) return;
    // Bands of rows short enough for their source rows to stay in the first-level cache, and of even height, so that
    // each starts on a row of the kind wanted.
    constexpr int kBand = 16;
    const int step = rows == GradientRows::kAll ? 1 : 2;
    const int lastRow = LastEdgeRow(grey.height);
    const int lastColumn = LastEdgeColumn(grey.width);
    int first = rows == GradientRows::kEven ? 2 : 1;
    for (; first <= lastRow && lastColumn > 0 && !deadline.Passed(); first += kBand) {
        const int end = std::min(first + kBand, lastRow + 1);
        HWY_DYNAMIC_DISPATCH(SobelRows)
        (grey.pixels, grey.width, first, end, step, lastColumn, angles.pixels, magnitudes.pixels);
    }
    // Cut short, the images end above the first row not made. Clearing the rest instead would take a large frame's
    // fresh memory a page fault for every other row, milliseconds past the deadline.
    if (lastColumn > 0 && first <= lastRow)
        for (ZVImage* edges : {&angles, &magnitudes}) {
            edges->Reset(grey.width, first);
            edges->contentWidth = grey.contentWidth;
            edges->contentHeight = std::min(grey.contentHeight, first);
        }
    for (int y = 0; y < angles.height; ++y) {
        const int computed = y >= 1 && y <= lastRow ? std::max(lastColumn, 0) : 0;
        for (uint8_t* row : {angles.Row(y), magnitudes.Row(y)}) {
            row[0] = 0;
            std::fill(row + computed + 1, row + grey.width, uint8_t{0});
        }
    }
}

}  // namespace NSZentrova
#endif
