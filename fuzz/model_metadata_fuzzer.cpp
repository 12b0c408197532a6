/*
 * Reads model metadata from arbitrary text and describes it only when some was found.
 */
#include "documents/detector/model.h"
#include "foundation/text.h"

using namespace NSZentrova;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const auto metadata = platform::ReadModelMetadata(AsText({data, size}));
    if (!metadata.empty()) DescribeModel(metadata);
    return 0;
}
