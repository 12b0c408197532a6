/*
 * Loads a model file into memory, picks its metadata out of the bytes and has a separately loaded
 * module make the runner. The metadata takes two passes of the same scan: one over the model for
 * its entries, then one over each entry for key and value. The scan works on views into the file's
 * bytes, so these must outlive it.
 */
#include "platform/recognition/model_runner.h"

#include <fstream>
#include <optional>

#include "platform/recognition/module.h"

namespace NSZentrova::platform {
namespace {

// The inference library hides the metadata, so it is picked out of the file, which is a protocol buffer.
constexpr uint64_t kMetadataField = 14;
constexpr uint64_t kKeyField = 1;
constexpr uint64_t kValueField = 2;

std::optional<uint64_t> TakeVarint(std::string_view& bytes) {
    uint64_t value = 0;
    // Seven bits a byte, lowest first, and a byte below 0x80 ends the number: 0x85 0x02 is 5 + (2
    // << 7) = 261. Ten bytes at most, so the shift stays below 64.
    for (int shift = 0; shift < 64 && !bytes.empty(); shift += 7) {
        const auto byte = static_cast<uint8_t>(bytes.front());
        bytes.remove_prefix(1);
        value |= uint64_t{byte & 0x7fU} << shift;
        if (byte < 0x80) return value;
    }
    return std::nullopt;
}

// The payloads of one field, in a message made of integers and length-prefixed fields only.
std::vector<std::string_view> PayloadsOf(uint64_t field, std::string_view message) {
    constexpr uint64_t kInteger = 0;
    constexpr uint64_t kLengthPrefixed = 2;
    std::vector<std::string_view> payloads;
    while (const auto tag = TakeVarint(message)) {
        // Read before the type is known, since either kind has a varint next: the integer itself,
        // which is thereby skipped, or the payload's length. The tag 0x72 is field 14 (0x72 >> 3)
        // of type 2.
        const auto number = TakeVarint(message);
        const uint64_t wireType = *tag & 7;
        if (wireType == kInteger) continue;
        // The length is checked before the payload is cut out. Anything unreadable ends the scan,
        // and the payloads found so far are kept.
        if (wireType != kLengthPrefixed || !number || *number > message.size()) break;
        if (*tag >> 3 == field) payloads.push_back(message.substr(0, *number));
        message.remove_prefix(*number);
    }
    return payloads;
}

}  // namespace

ModelMetadata ReadModelMetadata(std::string_view onnx) {
    ModelMetadata metadata;
    for (const std::string_view entry : PayloadsOf(kMetadataField, onnx)) {
        const auto keys = PayloadsOf(kKeyField, entry);
        const auto values = PayloadsOf(kValueField, entry);
        if (!keys.empty() && !values.empty()) metadata.emplace(keys.back(), values.back());
    }
    return metadata;
}

LoadedModel LoadModel(const std::filesystem::path& file) {
    // Throws if the file is missing. The buffer is gone on return, so a runner must take what it
    // needs from it while being made.
    std::string onnx(std::filesystem::file_size(file), '\0');
    std::ifstream(file, std::ios::binary).read(onnx.data(), std::ssize(onnx));
    LoadedModel model{.metadata = ReadModelMetadata(onnx)};
    reinterpret_cast<MakeModelRunner*>(FindModuleEntry("model_runner", "ZentrovaMakeModelRunner"))(onnx, model.runner);
    return model;
}

}  // namespace NSZentrova::platform
