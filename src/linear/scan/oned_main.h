// The linear engine: reads the symbols of one region whose bars run in one direction.
#pragma once

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "foundation/region.h"
#include "linear/scan/oned_base.h"
#include "model/result.h"

namespace NSZentrova::linear {

class OnedMain {
public:
    // Lines of a region at least this "sharp" are sharpened. The measure grows with the width of its edges.
    static constexpr float kMinSharpnessToSharpen = 25;
    // Those above this are soft: blurred, or printed with ink spread.
    static constexpr float kMinSharpnessOfSoftBars = 40;

    // Borrows all but the list. The region's corners and the results are in the pixels of `image`, which shows the
    // picture only where `pictureRows` says so, if they are given. Once the deadline has passed, a pass looks for
    // nothing more and keeps only the symbols that it had read whole.
    OnedMain(const ZVImage& image, ZVRegion& region, std::span<const ZVSymbology> symbologies, const Config& config,
             std::span<const PictureColumns> pictureRows = {}, Deadline deadline = {},
             ImageEdges imageEdges = ImageEdges::kPictureEdges);

    // One pass: lays scan lines across the region, and lets every decoder look for its starts on them and follow
    // those. Replaces `results()`, and returns whether the lines were sharpened. A positive `dilation` widens the bars
    // by that many samples on each side, which closes the gaps in dot-printed ones.
    bool Scan(bool noSharpen = false, int dilation = 0);
    // The pass of a lower decoding speed, whatever the configuration's, for the symbologies whose starts an earlier
    // pass saw, or for all with `everySymbology`. The lowest speed's lines sample every pixel, not every half pixel,
    // and so read some soft bars that the finer sampling of the higher speeds breaks up or merges. The others lay fewer
    // lines, mostly where the higher speeds lay none.
    bool ScanAsSpeed(DecodingSpeed lower, int dilation = 0, bool everySymbology = false);

    std::vector<BaseResult>& results() { return results_; }
    // Whether any pass so far has found a start pattern of one of the symbologies.
    bool sawStarts() const { return std::ranges::find(sawStarts_, true) != sawStarts_.end(); }
    // Samples taken by all passes so far, along the pass's lines and those that followed characters.
    int64_t SamplesTaken() const { return context_.samplesTaken; }

    // What a pass does at one decoding speed.
    struct Effort {
        int lines;
        float sampleStep;    // pixels
        int thresholdCount;  // on each side of a line's mid-grey
        int thresholdStep;
    };

private:
    bool ScanWith(const Effort& effort, bool noSharpen, int dilation, bool onlyWhereStartsWereSeen = false,
                  bool mayDeblur = true);
    bool MayDeblur() const;
    void Deblur();
    void LayLines(int count, bool sharpen);
    std::vector<CharacterCache> FindStarts(int thresholdCount, int thresholdStep, bool onlyWhereStartsWereSeen);
    void ProcessSymbologyResults(std::vector<ZVOnedDetectorResult> detected);

    ZVRegion& region_;
    ScanContext context_;
    std::vector<std::unique_ptr<OnedBase>> decoders_;
    std::vector<ScanLine> lines_;
    std::vector<BaseResult> results_;
    std::vector<bool> sawStarts_;  // by decoder
};

}  // namespace NSZentrova::linear
