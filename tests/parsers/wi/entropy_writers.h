// Plain and slow encoders for the bits of a WI stream.
#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

namespace NSZentrova::wi {

class BitWriter {
public:
    BitWriter& Put(int64_t value, int width);
    // Of '0' and '1'; spaces are for the reader's eye.
    BitWriter& Put(std::string_view bits);
    BitWriter& Unary(int count);
    BitWriter& Align();
    BitWriter& Append(const std::vector<uint8_t>& bytes);

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int count_ = 0;
};

class HuffmanWriter {
public:
    HuffmanWriter(BitWriter& out, int alphabetSize, int seeded);

    void Symbol(int symbol, int rawBits);
    void Value(int value);

private:
    // A leaf has a symbol and no child.
    struct Node {
        int weight;
        int symbol = -1;
        int child = -1;
    };

    int Leaf(int symbol) const;
    int Parent(int node) const;
    void Path(int node);
    void Count(int symbol);

    BitWriter& out_;
    int escape_;
    std::vector<Node> nodes_;
};

class ArithmeticWriter {
public:
    ArithmeticWriter(BitWriter& out, int maxOrder);

    // -1 escapes from every context.
    void Symbol(int symbol);
    void Value(int value);
    void Finish();

private:
    using Context = std::vector<std::pair<int, int>>;  // symbols and their counts

    Context& ContextOf(int order) { return contexts_[{order, order == 1 ? previous_ : 0}]; }
    bool Code(int symbol, int order, std::vector<bool>& excluded);
    void Interval(int from, int to, int scale);
    void Emit(int bit);

    BitWriter& out_;
    int maxOrder_;
    int order_ = 0;
    int previous_ = 0;
    std::map<std::pair<int, int>, Context> contexts_;
    int low_ = 0;
    int high_ = 0xFFFF;
    int pending_ = 0;
};

}  // namespace NSZentrova::wi
