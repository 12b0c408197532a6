/*
 * Packs bits into bytes and provides two adaptive coders on top of that. Both coders hold a
 * reference to the caller's BitWriter, so their output falls in line with whatever else is put
 * there. Each codes a symbol with its present model and updates the model afterwards, which makes
 * the order of calls part of the format. ArithmeticWriter keeps bits back until Finish, while
 * HuffmanWriter writes each code at once.
 */
#include "parsers/wi/entropy_writers.h"

#include <algorithm>
#include <string>

namespace NSZentrova::wi {

// Writes the highest of the `width` bits first and ignores those above: Put(5, 3) on an empty
// writer gives 0xA0.
BitWriter& BitWriter::Put(int64_t value, int width) {
    for (int bit = width - 1; bit >= 0; --bit, ++count_) {
        if (count_ % 8 == 0) bytes_.push_back(0);
        bytes_.back() |= (value >> bit & 1) << (7 - count_ % 8);
    }
    return *this;
}

BitWriter& BitWriter::Put(std::string_view bits) {
    for (const char bit : bits)
        if (bit != ' ') Put(bit - '0', 1);
    return *this;
}

BitWriter& BitWriter::Unary(int count) { return Put(std::string(count, '1') + "0"); }

// The outer modulo keeps an aligned stream from gaining a whole zero byte.
BitWriter& BitWriter::Align() { return Put(0, (8 - count_ % 8) % 8); }

BitWriter& BitWriter::Append(const std::vector<uint8_t>& bytes) {
    for (const uint8_t byte : bytes) Put(byte, 8);
    return *this;
}

// Nodes are ordered by falling weight with the root at 0, and siblings sit side by side. Seeding
// counts symbols without writing bits, so they never need the escape.
HuffmanWriter::HuffmanWriter(BitWriter& out, int alphabetSize, int seeded)
    : out_(out), escape_(alphabetSize + 1), nodes_{{2, -1, 1}, {1, alphabetSize}, {1, escape_}} {
    for (int symbol = 0; symbol < seeded; ++symbol) Count(symbol);
}

void HuffmanWriter::Symbol(int symbol, int rawBits) {
    const bool known = Leaf(symbol) >= 0;
    Path(Leaf(known ? symbol : escape_));
    if (!known) out_.Put(symbol, rawBits);
    Count(symbol);
}

// Long values go out as 255, the quotient by the same rule, then the remainder: 1000 becomes 255,
// 3, 232. 255 itself needs this form and becomes 255, 0, 255.
void HuffmanWriter::Value(int value) {
    if (value >= 255) {
        Symbol(255, 8);
        Value(value / 256);
    }
    Symbol(value % 256, 8);
}

int HuffmanWriter::Leaf(int symbol) const {
    const auto leaf = std::ranges::find(nodes_, symbol, &Node::symbol);
    return leaf == nodes_.end() ? -1 : leaf - nodes_.begin();
}

// First children have odd numbers.
int HuffmanWriter::Parent(int node) const {
    return std::ranges::find(nodes_, node % 2 == 1 ? node : node - 1, &Node::child) - nodes_.begin();
}

// Recursing before writing puts the bits in order from the root down.
void HuffmanWriter::Path(int node) {
    if (node == 0) return;
    Path(Parent(node));
    out_.Put(node % 2 == 0, 1);
}

// A new symbol splits the last node into an inner node with the old leaf and a leaf of weight 0.
void HuffmanWriter::Count(int symbol) {
    if (Leaf(symbol) < 0) {
        const Node lightest = nodes_.back();
        nodes_.back() = {lightest.weight, -1, static_cast<int>(nodes_.size())};
        nodes_.insert(nodes_.end(), {lightest, {0, symbol}});
    }
    for (int node = Leaf(symbol); node != 0; node = Parent(node)) {
        // Swapping with the first node of equal weight before the increment keeps the weights in
        // falling order. Child links move with the nodes, so subtrees stay whole.
        const int leader = std::ranges::find(nodes_, nodes_[node].weight, &Node::weight) - nodes_.begin();
        std::swap(nodes_[node], nodes_[leader]);
        node = leader;
        ++nodes_[node].weight;
    }
    ++nodes_[0].weight;
}

ArithmeticWriter::ArithmeticWriter(BitWriter& out, int maxOrder) : out_(out), maxOrder_(maxOrder) {
    for (int symbol = 0; symbol < 256; ++symbol) ContextOf(-1).emplace_back(symbol, 1);
    if (maxOrder == 1) ContextOf(0).emplace_back(0, 0);
}

// Tries ever lower orders, writing an escape at each failure. Symbol -1 fails everywhere and
// leaves order_ at -2, so it belongs just before Finish.
void ArithmeticWriter::Symbol(int symbol) {
    std::vector<bool> excluded(256);
    while (order_ >= -1 && !Code(symbol, order_, excluded)) --order_;
    if (symbol < 0) return;
    // Only the order that coded the symbol and those above it learn it. previous_ changes
    // afterwards because it selects the order 1 context.
    for (int order = std::max(order_, 0); order <= maxOrder_; ++order) {
        Context& context = ContextOf(order);
        std::size_t i = 0;
        while (i < context.size() && context[i].first != symbol) ++i;
        if (i == context.size()) context.emplace_back(symbol, 0);
        std::size_t j = i;
        while (j > 0 && context[j - 1].second == context[i].second) --j;
        std::swap(context[i], context[j]);
        context[j].second = (context[j].second + 1) % 256;
    }
    order_ = maxOrder_;
    previous_ = symbol;
}

// 1000 becomes 253, 3, 241. The quotient must be a symbol below 256, so 64767 is the largest
// value.
void ArithmeticWriter::Value(int value) {
    if (value < 253) return Symbol(value);
    for (const int symbol : {253, value / 253, value % 253}) Symbol(symbol);
}

void ArithmeticWriter::Finish() {
    Emit(low_ >> 15);
    out_.Put(low_, 15).Put("001");
}

// totals[i + 1] sums the counts from entry i to the end, and slot 0 is the escape. Counts 3 and 1
// give totals 5, 4, 1, 0, so the first entry gets 1 to 4 and the escape 4 to 5. An empty context
// has a total of 1 and costs no bits.
bool ArithmeticWriter::Code(int symbol, int order, std::vector<bool>& excluded) {
    Context& context = ContextOf(order);
    const int last = static_cast<int>(context.size()) - 1;
    std::vector<int> totals(last + 3);
    int largest = 0;
    for (int i = last; i >= 0; --i) {
        totals[i + 1] = totals[i + 2] + (excluded[context[i].first] ? 0 : context[i].second);
        largest = std::max(largest, context[i].second);
    }
    totals[0] = largest == 0 ? 1 : totals[1] + (256 - last) * last / 256 / largest + 1;
    // Halving keeps the total below the smallest range that Interval leaves, so no slot with
    // weight shrinks to nothing.
    if (totals[0] >= 0x3FFF) {
        for (auto& entry : context) entry.second /= 2;
        while (order == maxOrder_ && context.back().second == 0) context.pop_back();
        return Code(symbol, order, excluded);
    }

    int slot = 0;
    for (int i = 0; i <= last; ++i) {
        if (context[i].first == symbol && totals[i + 1] > totals[i + 2]) slot = i + 1;
        // The last entry is not excluded, so lower orders still give it weight.
        if (i < last && context[i].second > 0) excluded[context[i].first] = true;
    }
    Interval(totals[slot + 1], totals[slot], totals[0]);
    return slot > 0;
}

void ArithmeticWriter::Interval(int from, int to, int scale) {
    const int range = high_ - low_ + 1;
    // high_ comes first because it needs the old low_. From the full range, 0 to 1 of 4 gives 0 to
    // 16383, which writes 00 and restores the full range.
    high_ = low_ + range * to / scale - 1;
    low_ += range * from / scale;
    while (true) {
        int offset = 0x4000;
        if (high_ < 0x8000 || low_ >= 0x8000) {
            Emit(low_ >> 15);
            offset = low_ & 0x8000;
        } else if (low_ >= 0x4000 && high_ < 0xC000) {
            // The interval straddles the middle, so the next bit is still open, but the one after
            // it will be its opposite. Emit writes these once the bit is known.
            ++pending_;
        } else {
            return;
        }
        low_ = 2 * (low_ - offset);
        high_ = 2 * (high_ - offset) + 1;
    }
}

void ArithmeticWriter::Emit(int bit) {
    out_.Put(bit, 1);
    for (; pending_ > 0; --pending_) out_.Put(1 - bit, 1);
}

}  // namespace NSZentrova::wi
