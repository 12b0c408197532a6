// Runs neural networks stored as ONNX. Every failure is thrown as a std::exception.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/image.h"

namespace NSZentrova::platform {

// Values in row-major order.
struct Tensor {
    std::vector<int> shape;
    std::vector<float> values;
};

// For one thread at a time.
class ModelRunner {
public:
    virtual ~ModelRunner() = default;

    // The first output of a network whose input "image" is one channel of grey levels from 0 to 255.
    virtual Tensor Predict(const ZVImage& grey) = 0;
};

using ModelMetadata = std::map<std::string, std::string, std::less<>>;

struct LoadedModel {
    std::unique_ptr<ModelRunner> runner;
    ModelMetadata metadata;
};

LoadedModel LoadModel(const std::filesystem::path& file);

// The texts that a model's creator attached to it; those before the damage when the file is malformed.
ModelMetadata ReadModelMetadata(std::string_view onnx);

// What the module exports.
using MakeModelRunner = void(std::string_view onnx, std::unique_ptr<ModelRunner>& runner);

}  // namespace NSZentrova::platform
