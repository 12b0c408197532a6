/*
 * Loads the detector's network with a description of its input and classes, and runs it on part of
 * a frame. ZVLoadModelWithName fills in the ZVModelInfo before anything runs, since the input
 * image takes its size from there. For each run, FitIntoInput draws the area into a grey input and
 * returns the transform back to the frame, and ToCandidates attaches that transform to the output
 * table. Exceptions from loading and predicting end here, as a log line with a null model or an
 * empty table.
 */
#include "documents/detector/model.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <stdexcept>

#include "imaging/filters.h"
#include "platform/system/bundle.h"
#include "platform/system/system_log.h"

namespace NSZentrova {
namespace {

constexpr uint8_t kLetterboxGrey = 128;
// Written in the form that ParseNames reads, for metadata without a "names" entry; the order
// matches DetectorClass.
constexpr std::string_view kDefaultClassNames =
    "{0: 'id_mrz_image', 1: 'mrz_2', 2: 'mrz_3', 3: 'id_mrz', 4: 'id_image', 5: 'face', 6: 'vin', 7: 'signature'}";

// What stands before and after the first separator; without one, the whole text and nothing.
std::pair<std::string_view, std::string_view> SplitAt(char separator, std::string_view text) {
    const std::size_t position = text.find(separator);
    if (position == std::string_view::npos) return {text, {}};
    return {text.substr(0, position), text.substr(position + 1)};
}

// The number that a text starts with, or 0.
int LeadingInteger(std::string_view text) {
    // A text of nothing but brackets and blanks gives npos, which the minimum turns into the whole
    // length, so the text becomes empty.
    text.remove_prefix(std::min(text.find_first_not_of("[ "), text.size()));
    int value = 0;
    // On failure from_chars leaves `value` alone, hence the 0. It stops at the first character
    // that is no digit, so "384]" gives 384, and it accepts the minus of "-1".
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::vector<std::string> ParseNames(std::string_view dictionary) {
    std::vector<std::string> names;
    for (std::string_view rest = dictionary; !rest.empty(); rest = SplitAt(',', rest).second) {
        // Takes what follows the colon in each piece between commas: "{0: 'face', 1: 'vin'}" gives
        // face and vin. The numbers are ignored, so the entries must stand in class order.
        std::string name(SplitAt(':', SplitAt(',', rest).first).second);
        if (name.empty()) continue;
        // Removes blanks inside a name as well as around it.
        std::erase_if(name, [](char c) { return c == '\'' || c == ' ' || c == '}'; });
        names.push_back(std::move(name));
    }
    return names;
}

std::optional<ZVPointInt> InputSize(std::string_view heightAndWidth, std::string_view sizeSuffix) {
    constexpr int kAnySize = -1;
    constexpr int kSmallestSuffixSide = 128;
    const auto [height, width] = SplitAt(',', heightAndWidth);
    // The metadata puts the height first, so "[256, 384]" becomes a width of 384 and a height of
    // 256. The suffix below puts the width first.
    ZVPointInt size{LeadingInteger(width), LeadingInteger(height)};
    int smallestSide = 1;
    if (size.x == kAnySize) {
        const auto [suffixWidth, suffixHeight] = SplitAt('x', sizeSuffix);
        size = {LeadingInteger(suffixWidth), LeadingInteger(suffixHeight)};
        smallestSide = kSmallestSuffixSide;
    }
    // A fixed size needs sides of at least 1, a suffix at least 128. With neither, the caller
    // keeps the defaults of ZVModelInfo.
    return std::min(size.x, size.y) >= smallestSide ? std::optional(size) : std::nullopt;
}

ZVImage TurnedAnticlockwise(const ZVImage& image) {
    ZVImage turned(image.height, image.width);
    // The right column of the source becomes the top row, so the top right pixel ends up top left.
    for (int y = 0; y < turned.height; ++y)
        for (int x = 0; x < turned.width; ++x) turned.At(x, y) = image.At(image.width - 1 - y, x);
    return turned;
}

// The outer edges of a block of pixels.
ZVQuad EdgesOf(ZVRectInt area) { return ToRect(area).Corners() + ZVPoint{-0.5f, -0.5f}; }

// Draws the area in the middle of `input`, as large as it fits, and returns the way back to the frame.
TransformationMatrix FitIntoInput(const ZVImage& grey, ZVRectInt area, ZVImage& input) {
    // Turns only when one is upright and the other lies flat; a square on either side never causes
    // it.
    const bool turn = (area.height > area.width && input.width > input.height) ||
                      (area.height < area.width && input.width < input.height);
    // The room is measured before the turn, so its sides are swapped for a turned picture. An area
    // of 600 by 900 in an input of 384 by 256 gets a room of 256 by 384 and a scale of about 0.43,
    // against 0.28 without turning.
    const ZVPoint room = ToPoint(turn ? ZVPointInt{input.height, input.width} : ZVPointInt{input.width, input.height});
    const float scale = std::min(room.x / area.width, room.y / area.height);
    // A very thin area still gets one pixel on each side.
    ZVImage picture(std::max(1, Round(area.width * scale)), std::max(1, Round(area.height * scale)));
    ZVImageProcessing_SW::ScaleImage(ZVGetCroppedImage(grey, area), picture);

    ZVQuad inFrame = EdgesOf(area);
    if (turn) {
        picture = TurnedAnticlockwise(picture);
        // After the turn the picture's top left shows the area's top right, so the frame corners
        // must start one later to stay paired with those of `place`.
        std::rotate(inFrame.begin(), inFrame.begin() + 1, inFrame.end());
    }
    const ZVRectInt place{(input.width - picture.width) / 2, (input.height - picture.height) / 2, picture.width,
                          picture.height};
    for (int y = 0; y < place.height; ++y) std::copy_n(picture.Row(y), place.width, &input.At(place.x, place.y + y));
    // Both outlines list their corners in the same order, and both run along the outer pixel
    // edges, which puts pixel centres at whole coordinates.
    return quadrilateralToQuadrilateral(EdgesOf(place), inFrame);
}

// Empty, and logged with the number of dimensions, unless the output is one table.
ZVMultiArray ToCandidates(platform::Tensor output, const TransformationMatrix& transform) {
    const std::vector<int>& shape = output.shape;
    // The last two dimensions must account for all the values, so a batch of more than one is
    // refused.
    if (shape.size() != 3 || shape[1] <= 0 || shape[2] <= 0 ||
        std::ssize(output.values) != int64_t{shape[1]} * shape[2]) {
        platform::SystemLog("Unexpected output type: " + std::to_string(shape.size()));
        return {.transform = transform};
    }
    // The longer dimension is taken as the candidates. A shape of {1, 13, 2016} gives 2016
    // candidates of 13 values, channel major; {1, 2016, 14} gives 2016 of 14, row by row.
    return {.count = std::max(shape[1], shape[2]),
            .values = std::min(shape[1], shape[2]),
            .data = std::move(output.values),
            .channelMajor = shape[1] < shape[2],
            .transform = transform};
}

}  // namespace

ZVModelInfo DescribeModel(const platform::ModelMetadata& metadata, std::string_view sizeSuffix) {
    ZVModelInfo info;
    if (metadata.empty()) {
        platform::SystemLog("Creator defined metadata not found.");
        // The default size stays, but there are no class names, and without them
        // ZVGetBoxesFromMultiArray finds no boxes.
        return info;
    }
    const auto valueOf = [&](std::string_view key, std::string_view fallback) -> std::string_view {
        const auto entry = metadata.find(key);
        return entry == metadata.end() ? fallback : entry->second;
    };
    info.classNames = ParseNames(valueOf("names", kDefaultClassNames));
    if (const std::string_view version = valueOf("Version", ""); !version.empty())
        info.version = LeadingInteger(version);
    if (const auto size = InputSize(valueOf("imgsz", ""), sizeSuffix)) {
        info.inputWidth = size->x;
        info.inputHeight = size->y;
    }
    return info;
}

std::shared_ptr<ZVModel> ZVLoadModelWithName(std::string_view name) {
    const auto [resource, sizeSuffix] = SplitAt(':', name);
    try {
        const auto file = platform::FindResource("models/" + std::string(resource) + ".onnx");
        // Thrown so that a missing file takes the same logged way out as a failed load.
        if (!file) throw std::runtime_error("no such resource");
        platform::LoadedModel loaded = platform::LoadModel(*file);
        auto model = std::make_shared<ZVModel>();
        model->info = DescribeModel(loaded.metadata, sizeSuffix);
        model->runner = std::move(loaded.runner);
        // The first run is slow, and should not be a frame's.
        model->runner->Predict(ZVImage::Filled(model->info.inputWidth, model->info.inputHeight, kLetterboxGrey));
        return model;
    } catch (const std::exception& error) {
        platform::SystemLog("Error loading model: " + std::string(resource) + "  " + error.what());
        return nullptr;
    }
}

ZVMultiArray ZVGetMultiArrayFromZVImage(const ZVImage& grey, ZVRectInt area, ZVModel& model) {
    if (area.Empty()) return {};
    ZVImage input = ZVImage::Filled(model.info.inputWidth, model.info.inputHeight, kLetterboxGrey);
    // Drawing happens before the locks are taken, so threads wait for each other only during the
    // run itself.
    const TransformationMatrix transform = FitIntoInput(grey, area, input);
    try {
        // One run at a time of each model, and of all models together; taken in that order.
        static std::mutex anyModelRunning;
        // Taking the model's own lock first means that a thread waiting for a busy model does not
        // hold up the other models.
        const std::lock_guard modelLock(model.running);
        const std::lock_guard anyModelLock(anyModelRunning);
        return ToCandidates(model.runner->Predict(input), transform);
    } catch (const std::exception& error) {
        platform::SystemLog(std::string("Error during prediction: ") + error.what());
        return {.transform = transform};
    }
}

}  // namespace NSZentrova
