/*
 * Builds a JSON object in memory that stays open until Finish.
 */
#include "parsers/output.h"

namespace NSZentrova {

FormattedJson::FormattedJson(std::string_view standard) {
    writer_.StartObject();
    Add("Standard", standard);
    Add("Success", "YES");
}

void FormattedJson::Add(std::string_view key, std::string_view value) {
    // An empty view may hold a null pointer, which RapidJSON must not be given.
    for (const std::string_view text : {key, value}) writer_.String(text.empty() ? "" : text.data(), text.size());
}

std::string FormattedJson::Finish() {
    writer_.EndObject();
    return {buffer_.GetString(), buffer_.GetSize()};
}

}  // namespace NSZentrova
