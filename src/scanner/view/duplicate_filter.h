#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "scanner/images/result_images.h"

namespace NSZentrova::scanner {

/// Keeps a continuous scan from reporting a symbol in every frame.
class DuplicateFilter {
public:
    /// Whether any of the results is unknown or was last reported more than `thresholdSeconds` ago. With a negative
    /// threshold, none is ever reported again.
    bool AnyNew(const Results& results, std::int64_t thresholdSeconds) {
        const MainLoop::Time now = MainLoop::now();
        const std::chrono::duration<double> threshold(thresholdSeconds);
        bool anyNew = false;
        for (const ZVDecoderResult& result : results) {
            const auto [entry, unknown] = lastReported_.try_emplace(KeyOf(result), now);
            if (!unknown && (thresholdSeconds < 0 || now - entry->second <= threshold)) continue;
            entry->second = now;
            anyNew = true;
        }
        return anyNew;
    }

    void Clear() { lastReported_.clear(); }

private:
    // Located documents cannot be told apart, so they all count as one. A result without text is not one with an
    // empty text.
    static std::string KeyOf(const ZVDecoderResult& result) {
        if (IsDocument(result)) return "";
        return (result.textualData() ? "=" : "-") + IdentityOf(result);
    }

    std::unordered_map<std::string, MainLoop::Time> lastReported_;
};

}  // namespace NSZentrova::scanner
