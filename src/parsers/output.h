// What the parsers of barcode payloads have in common: how they answer, and the extras that they add to a result.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <string_view>

namespace NSZentrova {

enum class ParseStatus {
    kParsed = 100,  // the result has both extras
    kRefused = -1,  // the payload is not of the parser's format, and the result is untouched
    kNoParser = 2,  // the configuration asks for none
};

inline constexpr char kFormattedTextKey[] = "formattedText";
inline constexpr char kFormattedJsonKey[] = "formattedJSON";

// Writes the object of "formattedJSON", which begins by naming the standard. Keys and values must be UTF-8.
class FormattedJson {
public:
    explicit FormattedJson(std::string_view standard);

    void Add(std::string_view key, std::string_view value);
    // For nested objects and arrays.
    rapidjson::Writer<rapidjson::StringBuffer>& Writer() { return writer_; }
    // Closes the object.
    std::string Finish();

private:
    rapidjson::StringBuffer buffer_;
    rapidjson::Writer<rapidjson::StringBuffer> writer_{buffer_};
};

}  // namespace NSZentrova
