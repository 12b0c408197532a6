// The neural network that finds the parts of identity documents: loading it, and running it on a frame.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/image.h"
#include "foundation/transform.h"
#include "platform/recognition/model_runner.h"

namespace NSZentrova {

struct ZVModelInfo {
    int inputWidth = 384;
    int inputHeight = 256;
    std::vector<std::string> classNames;  // in the order of the output
    int version = 1;
};

// Reads "imgsz", "names" and "Version". A model whose width is -1 takes any size, and gets `sizeSuffix` ("640x480").
ZVModelInfo DescribeModel(const platform::ModelMetadata& metadata, std::string_view sizeSuffix = {});

struct ZVModel {
    ZVModelInfo info;
    std::unique_ptr<platform::ModelRunner> runner;
    std::mutex running;
};

// Loads the resource models/NAME.onnx; the name may end in ":" and a size. Null, and logged, when it cannot be loaded.
std::shared_ptr<ZVModel> ZVLoadModelWithName(std::string_view name);

// The detector's output: `count` candidates of `values` numbers each.
struct ZVMultiArray {
    int count = 0;
    int values = 0;
    std::vector<float> data;
    bool channelMajor = false;       // the same value of all candidates lies together
    TransformationMatrix transform;  // from the model's input to the frame

    float At(int candidate, int value) const {
        return data[channelMajor ? value * count + candidate : candidate * values + value];
    }
};

// Fits `area` of a one-byte frame into the model's input, on mid grey and turned when that makes it larger, and runs
// the model. Any thread may call it. A failure is logged and gives no candidates.
ZVMultiArray ZVGetMultiArrayFromZVImage(const ZVImage& grey, ZVRectInt area, ZVModel& model);

}  // namespace NSZentrova
