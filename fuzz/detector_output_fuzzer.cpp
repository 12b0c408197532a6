// Whatever numbers a model puts out, following them up must be safe: decoding, alignment, outline and zone reading.
#include <cstring>

#include "documents/id_document.h"
#include "model/options.h"

using namespace NSZentrova;

namespace {

// Rows of character-sized marks on a card.
ZVImage MakeFrame() {
    ZVImage frame = ZVImage::Filled(384, 256, 60);
    ZVFillRectFast(frame, 220, {34, 28, 316, 200});
    for (int y = 40; y < 220; y += 16)
        for (int x = 44; x < 340; x += 9) ZVFillRectFast(frame, 20, {x, y, 4 + x % 4, 9});
    return frame;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    constexpr std::size_t kMostValues = 64;
    static const ZVImage frame = MakeFrame();
    if (size < 1 + sizeof(float)) return 0;
    options::restultLocationPreview = 1;
    options::decodeDocumentImageOnly = data[0] >> 7;

    ZVMultiArray output{.values = 1 + data[0] % 16, .transform = {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    output.data.resize(std::min(kMostValues, (size - 1) / sizeof(float)));
    std::memcpy(output.data.data(), data + 1, output.data.size() * sizeof(float));
    output.count = output.data.size() / output.values;
    OCR::DecodeBoxes(Config(), frame, ZVGetBoxesFromMultiArray(output, {.classNames = std::vector<std::string>(8)}));
    return 0;
}
