// An adaptive Huffman code, which learns its symbols as they appear.
#pragma once

#include <cstdint>
#include <vector>

#include "parsers/wi/stream/bit_reader.h"

namespace NSZentrova::wi {

class WiByteModel {
public:
    // The symbols below `seeded` start with one occurrence each. Any other is first sent raw, after an escape.
    WiByteModel(int alphabetSize, int seeded);

    static WiByteModel ForRuns() { return {256, 64}; }

    // A symbol, the alphabet's size for the end symbol, or any value of `rawBits` bits after an escape.
    int DecodeSymbol(WiBitReader& reader, int rawBits);
    // A number in base 256, with a symbol of 255 or more in front for every digit after the first.
    int DecodeValue(WiBitReader& reader);

private:
    static constexpr int kNone = -1;

    struct Node {
        int parent = kNone;
        bool isLeaf = true;
        int child = 0;  // the first of two neighbours, or a leaf's symbol
        uint32_t weight = 0;
    };

    int Escape() const { return alphabetSize_ + 1; }
    void Learn(int symbol);
    void AddSymbol(int symbol);
    void Update(int symbol);
    void SwapNodes(int a, int b);
    void Adopt(int node);

    int alphabetSize_;
    std::vector<int> symbolNode_;
    std::vector<Node> nodes_;  // the root first, and never a heavier node after a lighter one
};

}  // namespace NSZentrova::wi
