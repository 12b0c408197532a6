/*
 * Cuts the payload from front to back into elements of identifier and value, then writes them as
 * JSON and as text into the result's extras. The loop in ParseBinaryDataToFields and TakeElement
 * share one view of the data, which shrinks with each step. Nothing is stored unless the whole
 * payload could be split.
 */
#include "parsers/gs1/parser_gs1.h"

#include <optional>

#include "foundation/text.h"
#include "parsers/gs1/application_identifiers.h"
#include "parsers/text.h"

namespace NSZentrova {
namespace {

constexpr std::size_t kShortestAi = 2;
constexpr std::size_t kSymbologyIdentifierLength = 3;  // as in "]e0"

struct Element {
    std::string ai;
    std::string_view name;
    std::string value;
};

// Of the 2 of 5 family only ITF-14 is a GS1 carrier.
bool CanCarryGS1(BarcodeType type) {
    // Relies on the order of the enumerators: whatever lies from kCode25 to kCOOP25 is turned
    // away. ITF-14 is tested by itself, so it passes wherever it lies.
    return type == BarcodeType::kITF14 || type < BarcodeType::kCode25 || type > BarcodeType::kCOOP25;
}

// Reads the element that `data` begins with, and moves `data` past it.
std::optional<Element> TakeElement(std::string_view& data) {
    const gs1::GSField* field = gs1::FindApplicationIdentifier(data);
    if (field == nullptr) return std::nullopt;
    const std::string_view ai = data.substr(0, field->aiLength);
    std::string_view value = data.substr(ai.size(), field->dataLength);
    // Without a separator find gives npos, and the value keeps its full length, which is the
    // maximum or what is left of the data.
    if (field->length == gs1::GSField::Length::kVariable) value = value.substr(0, value.find(kGroupSeparator));
    // The separator itself stays in front for the loop to drop. With a variable field of a
    // two-digit AI, "10ABC<GS>21X" gives the value "ABC" and leaves "<GS>21X".
    data.remove_prefix(ai.size() + value.size());
    return Element{Utf8OrLatin1(AsBytes(ai)), field->name, Utf8OrLatin1(AsBytes(value))};
}

std::optional<std::vector<Element>> ParseBinaryDataToFields(std::string_view data) {
    std::vector<Element> elements;
    // A single byte left over is too short for an AI; it ends the loop without a refusal.
    while (data.size() >= kShortestAi) {
        if (data.front() == kGroupSeparator) {
            data.remove_prefix(1);
        } else if (data.front() == ']') {
            data = Slice(data, kSymbologyIdentifierLength);
        } else if (auto element = TakeElement(data)) {
            elements.push_back(std::move(*element));
        } else {
            // Without a known AI there is no length, so the start of the next element cannot be
            // found either.
            return std::nullopt;
        }
    }
    return elements;
}

std::string FormatText(const std::vector<Element>& elements) {
    std::string text;
    for (const Element& element : elements) text += '(' + element.ai + ") " + element.value + ' ';
    return text;
}

std::string FormatJson(const std::vector<Element>& elements) {
    FormattedJson json("GS1");
    // The array needs the writer itself; Add writes a name with its value into the object that is
    // open.
    json.Writer().Key("Fields");
    json.Writer().StartArray();
    for (const Element& element : elements) {
        json.Writer().StartObject();
        json.Add("AI", element.ai);
        json.Add("Content", element.name);
        json.Add("Value", element.value);
        json.Writer().EndObject();
    }
    json.Writer().EndArray();
    return json.Finish();
}

}  // namespace

ParseStatus ParserGS1::Parse(BaseResult& result) {
    if (!result.gs1 || !CanCarryGS1(result.barcodeType)) return ParseStatus::kRefused;
    const auto elements = ParseBinaryDataToFields(AsText(result.binaryData));
    if (!elements) return ParseStatus::kRefused;
    result.extra[kFormattedJsonKey] = FormatJson(*elements);
    result.extra[kFormattedTextKey] = FormatText(*elements);
    return ParseStatus::kParsed;
}

}  // namespace NSZentrova
