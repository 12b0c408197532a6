/*
 * Turns finders into symbol readings and hands these to the frame in its own coordinates.
 * ReadFinders first drops finders inside symbols already read, then tries QR triplets, then each
 * finder left on its own. Readings from both steps go through Report, and what the frame has read
 * by then decides which finders are still tried.
 */
#include "engine/readers/matrix/finder_reading.h"

#include <algorithm>

#include "matrix/aztec/aztec.h"
#include "matrix/locator/finders/triplets.h"
#include "matrix/maxicode/maxicode.h"
#include "matrix/qr/qr.h"

namespace NSZentrova {
namespace {

// Finders are disabled in place, not erased, so the caller's list keeps its size and order;
// DecodeLoneFinder gives nothing for the disabled kind.
void RetireRead(const Frame& frame, const FrameView& view, std::vector<ZVFinder>& finders) {
    for (ZVFinder& finder : finders)
        if (frame.IsRead(view.ToFrame(finder.center))) finder.kind = FinderKind::kDisabled;
}

void ReadTriplets(Frame& frame, const FrameView& view, std::span<const ZVFinder> finders) {
    for (const ZVFindersQR& triplet : ZVCommon2D::GetQRFinderTriplets(finders, frame.deadline())) {
        if (frame.IsFinished() || !frame.Wants(DecoderType::kQR)) return;
        const auto isRead = [&](const ZVFinder& finder) { return frame.IsRead(view.ToFrame(finder.center)); };
        // The triplets were all formed before the first was decoded and may share finders, so one
        // may touch a symbol read earlier in this loop.
        if (isRead(triplet.topLeft) || isRead(triplet.topRight) || isRead(triplet.bottomLeft)) continue;
        Report(frame, view, QR(view.image, frame.config, frame.deadline()).DecodeStandard(triplet));
    }
}

std::optional<BaseResult> DecodeLoneFinder(const Frame& frame, const ZVImage& image, const ZVFinder& finder) {
    if (finder.kind == FinderKind::kQR && frame.Wants(DecoderType::kQRMicro))
        return QR(image, frame.config).DecodeMicro(finder);
    if (finder.kind == FinderKind::kAztec || finder.kind == FinderKind::kAztecCompact)
        return Aztec(image, frame.config).Decode(finder);
    if (finder.kind == FinderKind::kMaxiCode && frame.Wants(DecoderType::kMaxiCode))
        return MaxiCode(image, frame.config, frame.deadline()).Decode(finder);
    return std::nullopt;
}

}  // namespace

bool Report(Frame& frame, const FrameView& view, std::optional<BaseResult> reading) {
    if (!reading) return false;
    for (ZVPoint& corner : reading->location) corner = view.ToFrame(corner);
    frame.Add(*std::move(reading));
    return true;
}

FinderKinds WantedFinders(const Frame& frame) {
    FinderKinds kinds;
    // Both symbologies start from the same kind of finder, so either one asks for it.
    if (frame.Wants(DecoderType::kQR) || frame.Wants(DecoderType::kQRMicro)) kinds.Add(FinderKind::kQR);
    if (frame.Wants(DecoderType::kAztec)) kinds.Add(FinderKind::kAztec);
    if (frame.Wants(DecoderType::kAztecCompact)) kinds.Add(FinderKind::kAztecCompact);
    if (frame.Wants(DecoderType::kMaxiCode)) kinds.Add(FinderKind::kMaxiCode);
    return kinds;
}

// Finder coordinates are used unchanged in the images of both views, so the two must share one
// pixel grid.
void ReadFinders(Frame& frame, const FrameView& view, std::vector<ZVFinder>& finders, const FrameView& bullseyes) {
    RetireRead(frame, view, finders);
    if (frame.Wants(DecoderType::kQR)) ReadTriplets(frame, view, finders);
    for (const ZVFinder& finder : finders) {
        const FrameView& seen = finder.kind == FinderKind::kQR ? view : bullseyes;
        if (!frame.IsFinished() && !frame.IsRead(view.ToFrame(finder.center)))
            Report(frame, seen, DecodeLoneFinder(frame, seen.image, finder));
    }
    // Leaves the caller's list without live finders inside the symbols just read.
    RetireRead(frame, view, finders);
}

}  // namespace NSZentrova
