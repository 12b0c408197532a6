// One frame while it is being decoded: what readers look at, and where they hand in what they read.
#pragma once

#include <optional>
#include <vector>

#include "imaging/images_set.h"
#include "model/config.h"
#include "model/result.h"

namespace NSZentrova {

// Positions are pixels of the scan area, which is the region of interest cut out of the input.
class Frame {
public:
    // Borrows all three. The images are loaded when they are first needed.
    Frame(const Config& settings, const ZVImage& picture, ZVImagesSet& images);

    const Config& config;
    const ZVImage& input;      // the caller's whole picture, in the caller's format
    const ZVRectInt scanArea;  // where the scan area lies in it

    ZVImagesSet& Images();
    // The region finder's candidates of the kinds that the wanted families read, best first. None when the frame
    // seeks finders only.
    std::vector<ZVRegion>& Regions();
    // Only symbols that a finder pattern announces are wanted, at a speed that looks for them by their finders alone:
    // then no edge image is made, and the finder search over the scan area takes the region finder's place, unless it
    // finds a finder that it cannot read.
    bool SeeksFindersOnly() const { return findersOnly_; }
    void SeekRegionsToo() { findersOnly_ = false; }
    // The scan area as a region.
    ZVRegion WholeArea(ZVRegionType type) const;

    // The type is enabled and its expected count has not been reached.
    bool Wants(DecoderType type) const;
    bool WantsAnyOf(std::span<const DecoderType> types) const;
    // The deadline has passed, or there are as many results as were asked for.
    bool IsFinished() const;
    const Deadline& deadline() const { return images_.deadline; }

    // A result covers the point, or results cover so much of the region that no other symbol can be in it.
    bool IsRead(ZVPoint point) const;
    bool IsRead(const ZVRegion& region) const;

    // The gate for every reading, located on the pyramid level of `scale`. It drops what the settings exclude and
    // merges repeated readings of one symbol. True when the frame has one result more.
    bool Add(BaseResult result, int scale = 1);
    // The same for a reading located in the input.
    bool AddFromInput(BaseResult result);
    std::vector<BaseResult>& Results() { return results_; }
    // Ends the frame: its results, located in the input.
    std::vector<BaseResult> TakeResults();

private:
    template <class Test>
    bool AnyReadOutline(Test test) const;
    bool IsAcceptable(const BaseResult& result) const;
    std::optional<BaseResult> UnlessWithheld(BaseResult result);

    ZVImagesSet& images_;
    bool imagesLoaded_ = false;
    bool findersOnly_;
    std::optional<std::vector<ZVRegion>> regions_;
    std::vector<ZVRegion> noRegions_;
    std::vector<BaseResult> results_;
    std::vector<ZVQuad> withheld_;  // of symbols that were read but are not to be reported
};

}  // namespace NSZentrova
