// A 16-bit arithmetic decoder of bytes, driven by prediction by partial matching: a symbol is coded in the longest
// context that has seen it, after an escape from each longer one.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include "parsers/wi/stream/bit_reader.h"

namespace NSZentrova::wi {

// The format does not say what the contexts hold at first. Here every byte is equally likely and the symbol before the
// first counts as 0.
class WiArithmeticDecoder {
public:
    // `maxOrder` is 1 to predict from the previous symbol, else 0. Reads the first 16 bits.
    WiArithmeticDecoder(WiBitReader& reader, int maxOrder);

    int DecodeSymbol();
    // One symbol, or for 253 and more a marker and two digits in base 253.
    int DecodeValue();
    // Reads up to the 1 bit that closes the coded data.
    void Finish();

private:
    struct Entry {
        uint8_t symbol;
        uint8_t count;  // wraps from 255 to 0, as it does in the encoder
    };
    // The symbols that have followed one history, the most frequent first.
    using Context = std::vector<Entry>;

    Context& ContextOf(int order);
    // None for the escape.
    std::optional<uint8_t> DecodeIn(int order);
    int CountOf(Entry entry) const { return excluded_[entry.symbol] ? 0 : entry.count; }
    int SymbolTotal(const Context& context) const;
    void Narrow(int lowCount, int highCount, int scale);

    static int EscapeCount(const Context& context);
    static void Rescale(Context& context, bool dropUnused);
    static void Update(Context& context, uint8_t symbol);

    WiBitReader& reader_;
    int maxOrder_;
    int startOrder_ = 0;
    Context everyByte_;  // order -1
    Context orderZero_;
    std::vector<Context> orderOne_;  // by the previous symbol
    uint8_t previous_ = 0;
    std::bitset<256> excluded_;  // offered by a longer context, and so not the symbol

    uint16_t code_;
    uint16_t low_ = 0;
    uint16_t high_ = 0xFFFF;
};

}  // namespace NSZentrova::wi
