// The module that runs networks with OpenCV.
#include "platform/recognition/model_runner.h"

#include <opencv2/dnn.hpp>

#include "platform/recognition/module.h"

namespace NSZentrova::platform {
namespace {

class OpenCvRunner final : public ModelRunner {
public:
    explicit OpenCvRunner(std::string_view onnx) : network_(cv::dnn::readNetFromONNX(onnx.data(), onnx.size())) {}

    Tensor Predict(const ZVImage& grey) override {
        // The Mat is a view with no row step given, so the pixels must be packed at width bytes a
        // row. The blob holds them as floats, still 0 to 255, in the shape 1 x 1 x height x width.
        network_.setInput(cv::dnn::blobFromImage(cv::Mat(grey.height, grey.width, CV_8U, grey.pixels)), "image");
        const cv::Mat output = network_.forward();
        // The values are read through one float pointer, so another type or a gap between rows
        // throws. An output of 1 x 40 x 97 gives three sizes and 3880 floats.
        CV_Assert(output.type() == CV_32F && output.isContinuous());
        const auto* values = output.ptr<float>();
        return {{output.size.p, output.size.p + output.dims}, {values, values + output.total()}};
    }

private:
    cv::dnn::Net network_;
};

}  // namespace

ZENTROVA_MODULE_ENTRY void ZentrovaMakeModelRunner(std::string_view onnx, std::unique_ptr<ModelRunner>& runner) {
    runner = std::make_unique<OpenCvRunner>(onnx);
}
// The entry is looked up by name and cast, so a changed signature has to fail here, when
// compiling.
static_assert(std::is_same_v<decltype(ZentrovaMakeModelRunner), MakeModelRunner>);

}  // namespace NSZentrova::platform
