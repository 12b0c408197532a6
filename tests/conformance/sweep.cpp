#include "conformance/sweep.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "foundation/geometry.h"
#include "zentrova/zentrova.h"

namespace NSZentrova::conformance {
namespace {

using ZentrovaCore::Results;
using ZentrovaCore::ZVDecoderResult;

// As wide a margin as a single symbol gets from Render, and a frame at least as large as a camera's: some searches
// work in blocks of many pixels.
constexpr float kMinimumMargin = 48;
constexpr float kMarginModules = 14;
constexpr int kSmallestFrameWidth = 480;
constexpr int kSmallestFrameHeight = 360;

float Margin(float pitch) { return std::max(kMarginModules * pitch, kMinimumMargin); }

// Two symbols of one kind side by side in the middle of the frame, their middles on one line.
ZVImage RenderNeighbours(const Cell& cell) {
    const ZVPoint left = PrintedSize(cell.symbology, cell.content, cell.options);
    const ZVPoint right = PrintedSize(cell.symbology, cell.neighbour->content, cell.options);
    const float gap = cell.neighbour->gapModules * cell.options.pitch;
    const float both = left.x + gap + right.x;
    const float margin = Margin(cell.options.pitch);
    const int width = std::max(kSmallestFrameWidth, static_cast<int>(std::ceil(both + 2 * margin)));
    const int height =
        std::max(kSmallestFrameHeight, static_cast<int>(std::ceil(std::max(left.y, right.y) + 2 * margin)));
    const float start = (width - both) / 2;
    Scene scene(width, height);
    RenderOptions options = cell.options;
    options.centre = ZVPoint{start + left.x / 2, height / 2.f};
    scene.Place(cell.symbology, cell.content, options);
    options.centre = ZVPoint{start + left.x + gap + right.x / 2, height / 2.f};
    scene.Place(cell.symbology, cell.neighbour->content, options);
    return scene.Photograph(cell.options);
}

ZVImage RenderCell(const Cell& cell) {
    if (cell.neighbour) return RenderNeighbours(cell);
    RenderOptions options = cell.options;
    if (!cell.quietZone) {
        const ZVPoint size = cell.modules ? ToPoint({cell.modules->width, cell.modules->height}) * options.pitch
                                          : PrintedSize(cell.symbology, cell.content, options);
        const float radians = options.degrees * kPi / 180;
        const float across = std::abs(std::cos(radians)), along = std::abs(std::sin(radians));
        const float margin = 2 * Margin(options.pitch);
        options.frameWidth = std::max(kSmallestFrameWidth, static_cast<int>(size.x * across + size.y * along + margin));
        options.frameHeight =
            std::max(kSmallestFrameHeight, static_cast<int>(size.x * along + size.y * across + margin));
    } else {
        // The frame ends where the quiet zone does.
        const ZVPoint size = PrintedSize(cell.symbology, cell.content, options);
        const float margin = *cell.quietZone * options.pitch;
        options.frameWidth = static_cast<int>(std::round(size.x + 2 * margin));
        options.frameHeight = static_cast<int>(std::round(size.y + 2 * margin));
        options.centre = ZVPoint{options.frameWidth / 2.f, options.frameHeight / 2.f};
    }
    if (cell.modules) return Render(*cell.modules, options);
    return Render(cell.symbology, cell.content, options);
}

std::shared_ptr<ZentrovaCore::Config> ConfigFor(const Cell& cell, int speed) {
    std::shared_ptr<ZentrovaCore::Config> config = ZentrovaCore::Config::createConfig().config();
    config->setEnabledDecoders(cell.decoders);
    config->setDecodingSpeed(speed);
    config->setMaximumResultsCount(200);
    config->setEnableComposite(cell.composite ? 1 : 0);
    return config;
}

std::string Printable(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

std::string Describe(const ZVDecoderResult& result) {
    std::string text = result.barcodeTypeName() + " ";
    if (result.textualData()) {
        text += "\"" + Printable(*result.textualData()) + "\"";
    } else {
        text += "(no text)";
    }
    const auto& bytes = result.binaryData();
    if (!result.textualData() || std::string_view(*result.textualData()) !=
                                     std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {
        text += " bytes";
        char hex[4];
        for (const std::uint8_t byte : bytes) std::snprintf(hex, sizeof hex, " %02X", byte), text += hex;
    }
    return text;
}

std::string Latin1ToUtf8(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += c;
        } else {
            text += static_cast<char>(0xC0 | byte >> 6);
            text += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return text;
}

// The rule of every cell. The text must be the one encoded, exactly. The binary data must be one of the two things
// that the readers put there: the payload as the symbol carries it, before a character set is applied (Data Matrix,
// Aztec, PDF417 and MaxiCode keep those bytes), or the text itself (QR and the linear readers give the converted
// text as both). A payload of raw bytes has no text that a character set fixes: then either its bytes come back, or
// the text is their reading in ISO 8859-1, the default character set of the symbologies, and the binary data that
// text.
bool Matches(const ZVDecoderResult& result, const Expected& expected) {
    if (std::ranges::find(expected.barcodeTypes, result.barcodeType()) == expected.barcodeTypes.end()) return false;
    const auto& data = result.binaryData();
    const std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    const std::string_view text = result.textualData() ? std::string_view(*result.textualData()) : std::string_view();
    if (expected.text)
        return text == *expected.text && result.textualData() && (bytes == expected.bytes || bytes == text);
    return bytes == expected.bytes || (result.textualData() && text == Latin1ToUtf8(expected.bytes) && bytes == text);
}

Outcome Judge(const Results& results, const std::vector<Expected>& expected) {
    std::vector<bool> found(expected.size(), false);
    Outcome outcome;
    std::string reported;
    bool wrong = false;
    for (const ZVDecoderResult& result : results) {
        if (!reported.empty()) reported += "; ";
        reported += Describe(result);
        bool matched = false;
        for (std::size_t i = 0; i < expected.size() && !matched; ++i)
            if (!found[i] && Matches(result, expected[i])) found[i] = matched = true;
        wrong |= !matched;
    }
    const bool complete = std::ranges::all_of(found, [](bool b) { return b; });
    outcome.verdict = wrong ? Verdict::kWrong : (complete ? Verdict::kRead : Verdict::kMissed);
    outcome.detail = reported;
    return outcome;
}

CellOutcomes RunCell(const Cell& cell) {
    CellOutcomes outcomes;
    ZVImage image;
    try {
        image = RenderCell(cell);
    } catch (const std::runtime_error& error) {
        for (Outcome& outcome : outcomes) outcome = {Verdict::kMissed, std::string("zint: ") + error.what()};
        return outcomes;
    }
    for (int speed = 0; speed < kSpeeds; ++speed) {
        const Results results = ZentrovaCore::iZentrova::decodeImageInMemory(*ConfigFor(cell, speed), image.pixels,
                                                                             image.width, image.height);
        outcomes[speed] = Judge(results, cell.expected);
    }
    return outcomes;
}

}  // namespace

std::vector<CellOutcomes> Sweep(const std::vector<Cell>& cells, int threads) {
    ZentrovaCore::Config::setGlobalOption(ZentrovaCore::Config::kMaximumThreads, threads);
    std::vector<CellOutcomes> outcomes(cells.size());
    std::atomic<std::size_t> next = 0;
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([&] {
            for (std::size_t index = next++; index < cells.size(); index = next++)
                outcomes[index] = RunCell(cells[index]);
        });
    workers.clear();
    return outcomes;
}

}  // namespace NSZentrova::conformance
