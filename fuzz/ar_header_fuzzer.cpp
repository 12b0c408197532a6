// Any header format and any result text through the AR header: the tokens filled in, the line fitted to its band.
// An input is a settings byte, then the format, the text and "key=value" extras, parted by zero bytes.
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "scanner/ar/ar_layers.h"
#include "scanner/ar/header_text.h"

using namespace NSZentrova::scanner;

namespace {

std::vector<std::string> Parts(std::string_view bytes) {
    std::vector<std::string> parts;
    for (std::size_t end = 0; !bytes.empty() || parts.empty(); bytes.remove_prefix(std::min(end + 1, bytes.size()))) {
        end = bytes.find('\0');
        parts.emplace_back(bytes.substr(0, end));
        if (end == std::string_view::npos) break;
    }
    return parts;
}

bool IsText(std::string_view text) { return NSZentrova::IsValidUtf8(NSZentrova::AsBytes(text)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t settingsByte = data[0];
    const auto parts = Parts({reinterpret_cast<const char*>(data + 1), size - 1});
    const std::string& format = parts[0];
    const std::string text = parts.size() > 1 ? parts[1] : "";

    ZVDecoderResult result;
    result.setBarcodeTypeName("QR");
    result.setTextualData(text);
    ZVDecoderResult::Extras extras;
    for (std::size_t i = 2; i < parts.size(); ++i) {
        const auto equals = parts[i].find('=');
        if (equals != std::string::npos) extras[parts[i].substr(0, equals)] = parts[i].substr(equals + 1);
    }
    result.setExtra(extras);

    const std::string header = formatHeaderText(result, format);
    bool allText = IsText(format) && IsText(text);
    for (const auto& [key, value] : extras) allText = allText && IsText(key) && IsText(value);
    if (header.find_first_of("\r\n") != std::string::npos || (allText && !IsText(header))) std::abort();

    // The band of a square or a long symbol, small or large; the label is what shortens the text.
    ZentrovaARConfig settings;
    settings.setHeaderTextFormat(format);
    settings.setHeaderHeight(static_cast<float>(settingsByte & 0x3F));
    settings.setHeaderShowMode(ZentrovaARHeaderShowMode::always);
    const double width = (settingsByte & 0x40) != 0 ? 300 : 24;
    const double height = (settingsByte & 0x80) != 0 ? 24 : width;
    const ResultCacheItem item{.zvResult = result, .selectedAt = MainLoop::now()};
    const Layer layer = makeARLocationLayer(item, Rect{10, 10, width, height}.corners(), settings, 1);
    for (const auto& element : layer.elements)
        if (const auto* label = std::get_if<Label>(&element); label && allText && !IsText(label->text)) std::abort();
    return 0;
}
