/*
 * Decodes bytes with an adaptive arithmetic code whose counts depend on the previous byte. A
 * symbol is sought in the context of the highest order first, and each escape leads to the next
 * lower one, down to a fixed table that holds every byte once. What is found updates the contexts,
 * and the interval narrows with each symbol and escape, so a single misread step spoils all that
 * follows. Sixteen bits are taken from the reader on construction, and `Finish` reads on through
 * the first 1 bit.
 */
#include "parsers/wi/stream/arithmetic_decoder.h"

#include <algorithm>

namespace NSZentrova::wi {
namespace {

constexpr int kSymbolCount = 256;
constexpr uint16_t kHalf = 0x8000;
constexpr uint16_t kQuarter = 0x4000;
// The interval is always wider than a quarter, so every count below this keeps a part of it.
constexpr int kScaleLimit = kQuarter - 1;

}  // namespace

WiArithmeticDecoder::WiArithmeticDecoder(WiBitReader& reader, int maxOrder)
    : reader_(reader), maxOrder_(maxOrder), code_(reader.ReadBits(16)) {
    for (int symbol = 0; symbol < kSymbolCount; ++symbol) everyByte_.push_back({static_cast<uint8_t>(symbol), 1});
    if (maxOrder > 0) {
        orderZero_.push_back({previous_, 0});
        orderOne_.resize(kSymbolCount);
    }
}

int WiArithmeticDecoder::DecodeSymbol() {
    excluded_.reset();
    for (int order = startOrder_; order >= -1 && !reader_.Failed(); --order) {
        const std::optional<uint8_t> symbol = DecodeIn(order);
        if (!symbol) continue;
        // Contexts below the one that knew the symbol stay unchanged, and so does the table of
        // every byte. `previous_` may change only afterwards, as it selects the context to update.
        for (int used = std::max(order, 0); used <= maxOrder_; ++used) Update(ContextOf(used), *symbol);
        startOrder_ = maxOrder_;
        previous_ = *symbol;
        return *symbol;
    }
    // Below the bytes there are only control symbols, which have no place among coefficients.
    reader_.Fail();
    return 0;
}

int WiArithmeticDecoder::DecodeValue() {
    constexpr int kBase = 253;
    // Symbols from 253 up announce two more: 253, 1 and 47 make 1 * 253 + 47 = 300.
    if (const int symbol = DecodeSymbol(); symbol < kBase) return symbol;
    const int high = DecodeSymbol();
    return high * kBase + DecodeSymbol();
}

void WiArithmeticDecoder::Finish() {
    while (!reader_.ReadBit() && !reader_.Failed()) continue;
}

WiArithmeticDecoder::Context& WiArithmeticDecoder::ContextOf(int order) {
    if (order < 0) return everyByte_;
    return order == 0 ? orderZero_ : orderOne_[previous_];
}

// The escape takes the top of the scale, and the entries follow downwards in their order.
std::optional<uint8_t> WiArithmeticDecoder::DecodeIn(int order) {
    Context& context = ContextOf(order);
    while (SymbolTotal(context) + EscapeCount(context) >= kScaleLimit) Rescale(context, order == maxOrder_);
    int lowCount = SymbolTotal(context);
    const int scale = lowCount + EscapeCount(context);
    // Maps the code to a place on the scale. With the interval 0 to 65535, a code of 16384 and a
    // scale of 4, this is (16385 * 4 - 1) / 65536 = 1. If three symbols count 1 each, that is the
    // second one.
    const int target = ((code_ - low_ + 1) * scale - 1) / (high_ - low_ + 1);

    if (target >= lowCount) {
        Narrow(lowCount, scale, scale);
        // The format never excludes the last entry.
        for (std::size_t i = 0; i + 1 < context.size(); ++i)
            if (context[i].count != 0) excluded_.set(context[i].symbol);
        return std::nullopt;
    }
    auto entry = context.begin();
    while ((lowCount -= CountOf(*entry)) > target) ++entry;
    Narrow(lowCount, lowCount + CountOf(*entry), scale);
    return entry->symbol;
}

int WiArithmeticDecoder::SymbolTotal(const Context& context) const {
    int total = 0;
    for (const Entry entry : context) total += CountOf(entry);
    return total;
}

void WiArithmeticDecoder::Narrow(int lowCount, int highCount, int scale) {
    const int range = high_ - low_ + 1;
    // Must come before the new `low_`, since both ends are measured from the old one.
    high_ = low_ + range * highCount / scale - 1;
    low_ = low_ + range * lowCount / scale;
    while (true) {
        if ((low_ ^ high_) & kHalf) {
            // The ends lie close to the middle on either side, so no top bit is settled yet.
            // Taking out the second bit widens the interval all the same: 0x6000 and 0x9FFF become
            // 0x4000 and 0xBFFF after the shift.
            const bool inMiddleHalf = (low_ & kQuarter) && !(high_ & kQuarter);
            if (!inMiddleHalf) return;
            code_ ^= kQuarter;
            low_ &= kQuarter - 1;
            high_ |= kQuarter;
        }
        low_ = low_ << 1;
        high_ = high_ << 1 | 1;
        code_ = code_ << 1 | static_cast<int>(reader_.ReadBit());
    }
}

// An escape is likeliest where half of all symbols are known and none of them is frequent.
int WiArithmeticDecoder::EscapeCount(const Context& context) {
    int largest = 0;
    for (const Entry entry : context) largest = std::max<int>(largest, entry.count);
    if (largest == 0) return 1;
    const int last = static_cast<int>(context.size()) - 1;
    // With 129 entries, `last` is 128 and the first part gives 128 * 128 / 256 = 64. The escape
    // then counts 65 if no entry is above 1, but 2 if the largest is 64.
    return (kSymbolCount - last) * last / kSymbolCount / largest + 1;
}

void WiArithmeticDecoder::Rescale(Context& context, bool dropUnused) {
    // Halving keeps the falling order of the counts, so unused entries are all at the back, where
    // they can be dropped.
    for (Entry& entry : context) entry.count /= 2;
    while (dropUnused && !context.empty() && context.back().count == 0) context.pop_back();
}

void WiArithmeticDecoder::Update(Context& context, uint8_t symbol) {
    auto entry = std::ranges::find(context, symbol, &Entry::symbol);
    if (entry == context.end()) entry = context.insert(entry, {symbol, 0});
    // Swapping with the first entry of equal count keeps the counts falling without a sort: in 5,
    // 3, 3, 3 the last entry moves to second place, which gives 5, 4, 3, 3.
    auto first = entry;
    while (first != context.begin() && std::prev(first)->count == entry->count) --first;
    std::iter_swap(first, entry);
    ++first->count;
}

}  // namespace NSZentrova::wi
