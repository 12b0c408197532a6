// The photo in a parsed South African driving licence.
#include <charconv>

#include "scanner/settings/json.h"
#include "zentrova_sdk/zentrova_helper.h"

namespace ZentrovaSDK {
namespace {

using NSZentrova::scanner::JsonObject;

// `fields` is a list of {"Field": name, "Value": text}.
std::optional<std::string> sadlFieldValue(std::string_view name, const rapidjson::Value& fields) {
    // GetArray needs an array, which the caller has checked. The first entry with the name
    // decides, even if it has no text as its value.
    for (const auto& entry : fields.GetArray())
        if (const auto field = JsonObject::Of(entry); field && field->Text("Field") == name)
            return field->Text("Value");
    return std::nullopt;
}

// 0, which no picture has for a side, when there is no such number.
int ParseSide(const std::optional<std::string>& text) {
    if (!text) return 0;
    const char* last = text->data() + text->size();
    int side = 0;
    // from_chars takes no leading plus, so it is stepped over. The whole text must be used up:
    // "120px" gives 0. A number too large for an int leaves `side` at 0.
    return std::from_chars(text->data() + (text->starts_with('+') ? 1 : 0), last, side).ptr == last ? side : 0;
}

// Characters outside the alphabet are skipped.
std::vector<std::uint8_t> DecodeBase64(std::string_view text) {
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    unsigned bits = 0;
    int bitCount = 0;
    for (const char character : text) {
        const std::size_t value = kAlphabet.find(character);
        if (value == std::string_view::npos) continue;
        // Only the lowest `bitCount` bits still matter; older ones are shifted out at the top. For
        // "TW", 19 and 22 make 1238 with 12 bits, and 1238 >> 4 gives the byte 77, with 4 bits
        // left over. Leftover bits at the end are dropped.
        bits = bits << 6 | value;
        bitCount += 6;
        if (bitCount < 8) continue;
        bitCount -= 8;
        bytes.push_back(static_cast<std::uint8_t>(bits >> bitCount));
    }
    return bytes;
}

}  // namespace

std::optional<Bitmap> ZentrovaHelper::sadlImageFromExtra(const ZVDecoderResult::Extras& extra) {
    const auto json = extra.find("formattedJSON");
    if (json == extra.end()) return std::nullopt;
    // `fields` points into this document, so it has to stay alive until the photo is built.
    const auto document = NSZentrova::scanner::ParseJSON(json->second);
    const auto root = JsonObject::Of(document.root);
    const rapidjson::Value* fields = root ? root->Find("Fields") : nullptr;
    if (!fields || !fields->IsArray()) return std::nullopt;

    // Missing fields are not refused one by one: a side becomes 0 and the pixels become no bytes,
    // and isEmpty decides afterwards.
    Bitmap photo(Bitmap::Format::kGrey, ParseSide(sadlFieldValue("Image Width", *fields)),
                 ParseSide(sadlFieldValue("Image Height", *fields)),
                 DecodeBase64(sadlFieldValue("ImageRawBase64", *fields).value_or("")));
    if (photo.isEmpty()) return std::nullopt;
    return photo;
}

}  // namespace ZentrovaSDK
