/*
 * Keeps three mutex-guarded lists of timed results: those reported, those to show again from
 * cache, and the parts of split messages. Each public method takes the lock once and is given the
 * current time, against which entries age. New entries go to the back, so each list runs in order
 * of arrival, and a full one loses its front entry.
 */
#include "engine/results/history.h"

#include <algorithm>
#include <cstdlib>

namespace NSZentrova {
namespace {

constexpr std::size_t kMostEntries = 1024;
// Long enough to walk a camera over sixteen symbols; short enough that another message with the same parity is
// unlikely.
constexpr std::chrono::seconds kPartLifetime{60};

template <class Entry>
void Remember(std::deque<Entry>& entries, Entry entry) {
    entries.push_back(std::move(entry));
    if (entries.size() > kMostEntries) entries.pop_front();
}

bool HasSameContent(const BaseResult& a, const BaseResult& b) {
    return a.barcodeType == b.barcodeType && a.binaryData == b.binaryData;
}

// A missing key gives -1, which IsMessagePart rejects as an index or a size; text that is no
// number gives 0.
int NumberIn(const BaseResult& result, std::string_view key) {
    const auto entry = result.extra.find(key);
    return entry == result.extra.end() ? -1 : std::atoi(entry->second.c_str());
}

int IndexOf(const BaseResult& part) { return NumberIn(part, "sequence_index"); }
int SizeOf(const BaseResult& part) { return NumberIn(part, "sequence_size"); }
int ParityOf(const BaseResult& part) { return NumberIn(part, "sequence_parity"); }

}  // namespace

bool IsMessagePart(const BaseResult& result) {
    return SizeOf(result) > 1 && IndexOf(result) >= 0 && IndexOf(result) < SizeOf(result);
}

History& History::Shared() {
    static History history;
    return history;
}

// Takes no lock itself: the callers already hold `mutex_`.
bool History::IsDuplicate(const BaseResult& result, const Config& config, Clock::time_point now) const {
    // An outline without content says nothing about which document it is.
    return !result.binaryData.empty() && std::ranges::any_of(reports_, [&](const Report& report) {
        return now - report.time < std::chrono::milliseconds(config.duplicatesDelayMs) &&
               report.type == result.barcodeType && report.data == result.binaryData;
    });
}

bool History::WasJustReported(const BaseResult& result, const Config& config, Clock::time_point now) {
    if (config.duplicatesDelayMs <= 0) return false;
    const std::scoped_lock lock(mutex_);
    return IsDuplicate(result, config, now);
}

void History::DropDuplicates(std::vector<BaseResult>& results, const Config& config, Clock::time_point now) {
    if (config.duplicatesDelayMs <= 0) return;
    const std::scoped_lock lock(mutex_);
    // Duplicates are dropped before the rest are recorded, so equal results within one batch all
    // stay. A dropped result does not renew its entry: with a delay of 1000 ms, one reported at 0
    // is dropped at 900 and reported again at 1000.
    std::erase_if(results, [&](const BaseResult& result) { return IsDuplicate(result, config, now); });
    for (const BaseResult& result : results) Remember(reports_, {result.barcodeType, result.binaryData, now});
}

void History::AddCached(std::vector<BaseResult>& results, const Config& config, Clock::duration keep,
                        Clock::time_point now) {
    const std::scoped_lock lock(mutex_);
    std::erase_if(cached_, [&](const Sighting& old) {
        const auto supersedes = [&old](const BaseResult& result) { return HasSameContent(result, old.result); };
        return now - old.time > keep || std::ranges::any_of(results, supersedes);
    });
    // Only the fresh results are remembered below; cached ones added here keep their old time, or
    // they would never expire.
    const std::size_t fresh = results.size();
    for (auto old = cached_.rbegin(); old != cached_.rend() && std::ssize(results) < config.ResultLimit(); ++old)
        if (config.IsEnabled(old->result.decoderType)) results.emplace_back(old->result).isCached = true;
    for (const BaseResult& result : std::span(results).first(fresh)) Remember(cached_, {result, now});
}

// The part must satisfy IsMessagePart, since its size and index are used unchecked to size and
// fill `inOrder`.
std::optional<BaseResult> History::AddMessagePart(const BaseResult& part, Clock::time_point now) {
    const auto isOfMessage = [&part](const Sighting& other) {
        return SizeOf(other.result) == SizeOf(part) && ParityOf(other.result) == ParityOf(part);
    };
    const std::scoped_lock lock(mutex_);
    // A repeated part replaces its earlier copy, so the count below is of distinct indices: 0, 2,
    // 2, 1 of three completes only at the 1.
    std::erase_if(parts_, [&](const Sighting& old) {
        return now - old.time > kPartLifetime || (isOfMessage(old) && IndexOf(old.result) == IndexOf(part));
    });
    Remember(parts_, {part, now});
    if (std::ranges::count_if(parts_, isOfMessage) < SizeOf(part)) return std::nullopt;

    std::vector<const BaseResult*> inOrder(SizeOf(part));
    for (const Sighting& seen : parts_)
        if (isOfMessage(seen)) inOrder[IndexOf(seen.result)] = &seen.result;
    BaseResult message = *inOrder.front();
    for (const BaseResult* next : std::span(inOrder).subspan(1)) {
        message.binaryData.insert(message.binaryData.end(), next->binaryData.begin(), next->binaryData.end());
        message.textualData += next->textualData;
    }
    message.location = part.location;
    message.polygonLocation = part.polygonLocation;
    for (const char* key : {"sequence_index", "code_parity"}) message.extra.erase(key);
    // Comes last because `inOrder` points into `parts_`.
    std::erase_if(parts_, isOfMessage);
    return message;
}

}  // namespace NSZentrova
