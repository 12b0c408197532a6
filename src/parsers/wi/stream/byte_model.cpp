/*
 * Decodes symbols by walking a Huffman tree from the root, one bit a step, and then raises the
 * weights on the path of the symbol found. The tree lies in one vector ordered by falling weight,
 * with siblings side by side, so a bit is simply added to the index of the first child. Learning a
 * symbol may fork the last node, and every change of place goes through Adopt to keep the links
 * right.
 */
#include "parsers/wi/stream/byte_model.h"

#include <limits>
#include <utility>

namespace NSZentrova::wi {

WiByteModel::WiByteModel(int alphabetSize, int seeded)
    : alphabetSize_(alphabetSize), symbolNode_(alphabetSize + 2, kNone) {
    // With the end symbol and the escape there are at most alphabetSize + 2 leaves, hence 2 *
    // alphabetSize + 3 nodes.
    nodes_.reserve(2 * alphabetSize + 3);
    nodes_.push_back({.isLeaf = false, .child = 1, .weight = 2});
    for (const int symbol : {alphabetSize, Escape()}) {
        symbolNode_[symbol] = static_cast<int>(nodes_.size());
        nodes_.push_back({.parent = 0, .child = symbol, .weight = 1});
    }
    for (int symbol = 0; symbol < seeded; ++symbol) Learn(symbol);
}

int WiByteModel::DecodeSymbol(WiBitReader& reader, int rawBits) {
    int node = 0;
    while (!nodes_[node].isLeaf) node = nodes_[node].child + static_cast<int>(reader.ReadBit());
    const bool escaped = nodes_[node].child == Escape();
    const int symbol = escaped ? reader.ReadBits(rawBits) : nodes_[node].child;
    // A failed read returns before the model learns anything from it.
    if (reader.Failed()) return 0;

    if (symbol < alphabetSize_) {
        Learn(symbol);
    } else {
        // A raw value outside the alphabet has no slot in symbolNode_, so the escape gets the
        // weight instead.
        Update(escaped ? Escape() : symbol);
    }
    return symbol;
}

int WiByteModel::DecodeValue(WiBitReader& reader) {
    constexpr int kAnotherDigit = 255;
    int moreDigits = 0;
    // The symbols 255, 1, 44 give one more digit after the 1, so 1 * 256 + 44 = 300. A failure
    // reads as 0 and ends the loop.
    int64_t value = 0;
    while ((value = DecodeSymbol(reader, 8)) >= kAnotherDigit) ++moreDigits;
    for (; moreDigits > 0 && !reader.Failed(); --moreDigits) {
        value = value * 256 + DecodeSymbol(reader, 8);
        // Checked after each digit, so the 64-bit product cannot overflow.
        if (value > std::numeric_limits<int>::max()) reader.Fail();
    }
    return reader.Failed() ? 0 : static_cast<int>(value);
}

void WiByteModel::Learn(int symbol) {
    if (symbolNode_[symbol] == kNone) AddSymbol(symbol);
    Update(symbol);
}

// The lightest leaf forks into itself and the new one.
void WiByteModel::AddSymbol(int symbol) {
    const int fork = static_cast<int>(nodes_.size()) - 1;
    nodes_.push_back({.parent = fork, .child = nodes_[fork].child, .weight = nodes_[fork].weight});
    // The weight of 0 leaves the fork's sum unchanged until Update, which must follow, counts the
    // first occurrence.
    nodes_.push_back({.parent = fork, .child = symbol});
    nodes_[fork].isLeaf = false;
    nodes_[fork].child = fork + 1;
    Adopt(fork + 1);
    Adopt(fork + 2);
}

// Each node on the way to the root first overtakes those of its own weight, which keeps the order.
void WiByteModel::Update(int symbol) {
    for (int node = symbolNode_[symbol]; node != kNone; node = nodes_[node].parent) {
        int first = node;
        while (first > 0 && nodes_[first - 1].weight <= nodes_[node].weight) --first;
        // Weights 2, 1, 1 with the last node raised become 2, 2, 1 after the swap, and the root
        // then goes to 3.
        ++nodes_[node].weight;
        if (first != node) SwapNodes(first, node);
        node = first;
    }
}

// The subtrees change places; the places keep their parents.
void WiByteModel::SwapNodes(int a, int b) {
    std::swap(nodes_[a], nodes_[b]);
    std::swap(nodes_[a].parent, nodes_[b].parent);
    Adopt(a);
    Adopt(b);
}

// Points a node's children, or its symbol, back at it.
void WiByteModel::Adopt(int node) {
    const int child = nodes_[node].child;
    if (nodes_[node].isLeaf) {
        symbolNode_[child] = node;
    } else {
        nodes_[child].parent = nodes_[child + 1].parent = node;
    }
}

}  // namespace NSZentrova::wi
