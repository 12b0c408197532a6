// The decoder's building blocks, against examples worked by hand.
#include "parsers/wi/synthesis/stages.h"

#include <gmock/gmock.h>

#include <random>

#include "parsers/wi/entropy_writers.h"
#include "parsers/wi/schemes/coefficients.h"
#include "parsers/wi/schemes/significance_mask.h"

namespace NSZentrova::wi {
namespace {

using testing::ElementsAre;

TEST(WiGeometry, DecomposesWhileBothSidesHaveTenSamples) {
    // A side of n leaves (n + 2) / 2 for the next level. 130 goes 66, 34, 18, 10, 6 and makes five
    // levels, while 129 goes 65, 33, 17, 9 and stops at four.
    const std::pair<Size, int> cases[] = {{{1, 1}, 0},   {{9, 40}, 0},    {{10, 10}, 1},  {{17, 99}, 1},
                                          {{99, 18}, 2}, {{129, 200}, 4}, {{130, 200}, 5}};
    for (const auto& [size, levels] : cases) EXPECT_EQ(size.LevelCount(), levels) << size.rows;
}

// After the end of memory input every field reads 0; a failed callback is not asked again and its last byte is read
// once more. The field that the failing fetch cuts reads 0 in both.
TEST(WiBitReader, ReadsOnAfterItsInputFails) {
    const std::vector<uint8_t> bytes{0xA5};
    WiBitReader memory(bytes);
    int calls = 0;
    const WiBitReader::Callback once = [&]() -> std::optional<uint8_t> {
        return calls++ == 0 ? std::optional<uint8_t>(0xA5) : std::nullopt;
    };
    WiBitReader callback(once);
    for (WiBitReader* reader : {&memory, &callback}) {
        EXPECT_EQ(reader->ReadBits(8), 0xA5);
        EXPECT_EQ(reader->ReadBits(4), 0);
        EXPECT_TRUE(reader->Failed());
    }
    EXPECT_EQ(memory.ReadBits(8), 0);
    EXPECT_EQ(callback.ReadBits(8), 0x2D);  // the 00101 left of the byte's second reading, then its 101
    // The first call gave the byte and the second failed; later reads did not ask again.
    EXPECT_EQ(calls, 2);

    const std::vector<uint8_t> ones{0xFF};
    std::size_t next = 0;
    const WiBitReader::Callback allOnes = [&]() -> std::optional<uint8_t> {
        return next < ones.size() ? std::optional(ones[next++]) : std::nullopt;
    };
    WiBitReader unary(allOnes);
    // The byte has no closing 0, so the count ends at 8 only because the next fetch fails. After
    // that a code reads as 0, even though the last byte was all ones.
    EXPECT_EQ(unary.ReadUnary(), 8);
    EXPECT_EQ(unary.ReadUnary(), 0);
}

TEST(WiByteModel, LearnsASymbolAndReshapesItsTree) {
    // At first a 1 announces a new symbol with its four literal bits. After that 5 has the code
    // 01.
    const auto bytes = BitWriter().Put("1 0101  01").bytes();
    WiBitReader reader(bytes);
    WiByteModel model(64, 0);
    for (const int symbol : {5, 5}) EXPECT_EQ(model.DecodeSymbol(reader, 4), symbol);

    // The same bits up to the last code, where a lone 1 now means 64 and no longer announces a
    // literal: learning 5 has reshaped the tree.
    const auto end = BitWriter().Put("1 0101  1").bytes();
    reader = WiBitReader(end);
    model = WiByteModel(64, 0);
    for (const int symbol : {5, 64}) EXPECT_EQ(model.DecodeSymbol(reader, 4), symbol);
}

TEST(WiByteModel, ReadsValuesOfSeveralDigitsButNoneBeyondAnInt) {
    BitWriter out;
    HuffmanWriter writer(out, 256, 64);
    // Each leading 255 adds a digit in base 256. So 255, 1, 44 is 1 * 256 + 44 = 300, and 255,
    // 255, 1, 0, 255 is 65536 + 255.
    for (const int symbol : {254, 255, 1, 44, 255, 255, 1, 0, 255}) writer.Symbol(symbol, 8);
    // A well-formed number of 100,001 digits, far beyond an int, which must read as 0 and fail the
    // reader.
    for (int i = 0; i < 100'000; ++i) writer.Symbol(255, 8);
    for (int i = 0; i < 100'001; ++i) writer.Symbol(1, 8);

    WiBitReader reader(out.bytes());
    WiByteModel model = WiByteModel::ForRuns();
    for (const int value : {254, 300, 65536 + 255, 0}) EXPECT_EQ(model.DecodeValue(reader), value);
    EXPECT_TRUE(reader.Failed());
}

// Enough values for counts to wrap and contexts to be halved.
TEST(WiArithmeticDecoder, FollowsALongStreamToItsLastBit) {
    for (const int order : {0, 1}) {
        std::mt19937 random(1);
        std::vector<int> values{252, 513};
        // Half of the values are 7, which drives one count up, while 151 to 199 each turn up once
        // at long intervals, so that new symbols still appear late in the stream.
        for (int i = 0; i < 50'000; ++i)
            values.push_back(i % 2 == 0 ? 7 : i % 999 == 0 ? 150 + i / 999 : random() % 100);
        BitWriter out;
        ArithmeticWriter writer(out, order);
        for (const int value : values) writer.Value(value);
        writer.Finish();

        // The marker shows that the decoder stops at exactly the bit where the writer did, having
        // consumed neither too much nor too little.
        WiBitReader reader(out.Put(0xA5, 8).bytes());
        WiArithmeticDecoder decoder(reader, order);
        for (const int value : values) ASSERT_EQ(decoder.DecodeValue(), value);
        decoder.Finish();
        EXPECT_EQ(reader.ReadBits(8), 0xA5);
    }
}

TEST(WiArithmeticDecoder, FailsTheReaderAtAnEscapeFromEveryByte) {
    BitWriter out;
    ArithmeticWriter writer(out, 1);
    for (const int symbol : {9, -1}) writer.Symbol(symbol);
    writer.Finish();
    // The padding rules out that the failure comes merely from running out of input.
    WiBitReader reader(out.Put(0, 32).bytes());
    WiArithmeticDecoder decoder(reader, 1);
    for (const int symbol : {9, 0}) EXPECT_EQ(decoder.DecodeSymbol(), symbol);
    EXPECT_TRUE(reader.Failed());
}

TEST(WiQuantiser, GivesTheMiddleOfEachStepWithGainOrExactSteps) {
    // Exact mode changes the second index at levels 0 and 1, from 15 to 10, but not at level 2. It
    // also ignores countC, which without it adds eighths: 15 with countC 2 becomes 15 + 30 / 8 =
    // 18.
    const struct {
        CodingParameters coding;
        bool exact;
        int level;
        std::vector<int> magnitudes;
    } cases[] = {
        {{.stepValue = 10}, false, 0, {5, 15, 25}},
        {{.stepValue = 10}, true, 1, {5, 10, 25}},
        {{.stepValue = 10}, true, 2, {5, 15, 25}},
        {{.stepValue = 40, .countA = 3}, false, 0, {5, 15, 25, 35, 20, 60, 100}},
        {{.stepValue = 40, .countA = 3, .countC = 4}, true, 0, {5, 10, 25, 35, 20, 40, 100}},
        {{.stepValue = 10, .countA = 1, .countC = 2}, false, 0, {2, 8, 6, 18}},
        {{.stepValue = 10, .countA = 1, .countC = 2}, false, 2, {2, 7, 5, 15}},
        {{.stepValue = 1, .countA = 3}, false, 0, {0, 0, 1}},
    };
    for (const auto& [coding, exact, level, magnitudes] : cases) {
        std::vector<int> found;
        while (found.size() < magnitudes.size())
            found.push_back(Quantiser(coding, exact, level).Magnitude(found.size()));
        EXPECT_EQ(found, magnitudes);
    }
}

TEST(WiKernels, RoundAndClampInBytes) {
    // On eleven samples the low part has six entries, so entry 8 is centred on sample 2 * (8 - 6)
    // + 1 = 5. In band 2 the changes of 36, -12 and 1 are the products 6 * 6, 6 * -2 and -1 * -1
    // of the axis weights. Opposite values need not give opposite changes: 14 adds 12, but -14
    // takes away only 8.
    const struct {
        int band;
        Position coefficient;
        int value;
        int before;
        Position sample;
        int after;
    } cases[] = {
        {2, {8, 8}, 30, 100, {5, 5}, 136}, {2, {8, 8}, 30, 100, {5, 4}, 88},  {2, {8, 8}, 30, 100, {3, 7}, 101},
        {2, {8, 8}, -34, 100, {5, 5}, 64}, {0, {2, 8}, 14, 100, {4, 5}, 112}, {0, {2, 8}, -14, 100, {4, 5}, 92},
        {0, {2, 8}, 14, 250, {4, 5}, 255}, {0, {2, 8}, -14, 3, {4, 5}, 0},    {0, {5, 6}, 12, 0, {10, 1}, 9},
        {0, {5, 7}, 12, 0, {10, 3}, 8},
    };
    for (const auto& [band, coefficient, value, before, sample, after] : cases) {
        BytePlane plane({11, 11}, before);
        WiAddPatternBytes(plane, {plane.size(), band}, coefficient, value);
        EXPECT_EQ(plane[sample], after) << value;
    }
}

TEST(WiStages, EnlargementTruncatesAlongTheEndOfAnEvenLevel) {
    const CoefficientPlane level = WiUpsampleLevel(CoefficientPlane({3, 3}, -4), {4, 4});
    std::vector<int> values;
    Rectangle::Of({4, 4}).ForEach([&](Position p) { values.push_back(level[p]); });
    // Every value is (-4 + 1) / 2 = -1.5 before rounding. It is cut to -1 in the whole last row,
    // but in the last column only in the row above it, and rounds down to -2 elsewhere.
    EXPECT_THAT(values, ElementsAre(-2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -2, -1, -1, -1, -1, -1));
}

TEST(WiWalks, FollowTheirCurves) {
    // Each pair of digits is a row and a column. On an even square the two curves differ only in
    // the last quadrant, where the plain one goes on to a neighbour and the other jumps, as from
    // 20 to 01.
    const std::tuple<Size, Curve, int, std::string_view> cases[] = {
        {{2, 5}, Curve::kPlain, 0, "04 14 13 03 02 12 11 01 00 10 "},
        {{4, 4}, Curve::kPlain, 0, "03 02 12 13 23 33 32 22 21 31 30 20 10 11 01 00 "},
        {{4, 4}, Curve::kPlain, 1, "30 31 21 20 10 00 01 11 12 02 03 13 23 22 32 33 "},
        {{4, 4}, Curve::kPlain, 2, "30 20 21 31 32 33 23 22 12 13 03 02 01 11 10 00 "},
        {{4, 4}, Curve::kPlain, 3, "03 13 12 02 01 00 10 11 21 20 30 31 32 22 23 33 "},
        {{2, 2}, Curve::kSchemeOne, 2, "11 10 00 01 "},
        {{4, 4}, Curve::kSchemeOne, 0, "03 02 12 13 23 33 32 22 21 31 30 20 01 11 10 00 "},
        {{4, 4}, Curve::kSchemeOne, 3, "03 13 12 02 01 00 10 11 21 20 30 31 23 22 32 33 "},
        {{5, 5}, Curve::kSchemeOne, 3, "04 14 13 03 02 12 01 00 10 11 21 20 30 31 41 40 42 32 44 43 33 34 24 23 22 "},
    };
    for (const auto& [size, curve, orientation, expected] : cases) {
        std::string order;
        WalkQuadrants(Rectangle::Of(size), curve, orientation,
                      [&](Position p) { order += std::to_string(p.row) + std::to_string(p.column) + " "; });
        EXPECT_EQ(order, expected);
    }
}

TEST(WiSignificanceMask, RunsMustEndWithTheLastBand) {
    for (const int lastRun : {2, 3}) {
        BitWriter out;
        HuffmanWriter runs(out, 256, 64);
        // The bands of a 4 by 4 level have 3 + 3 + 1 = 7 positions. A run of 4 passes the first
        // band and {3, 0}, so {3, 1} is marked, and two positions remain. A closing run of 3 goes
        // beyond them and fails the reader, but the mark stays.
        for (const int run : {4, lastRun}) runs.Value(run);
        WiBitReader reader(out.bytes());
        Mask mask({4, 4});
        ReadSignificanceMask(reader, 0, mask.size(), 1, mask);
        EXPECT_EQ((mask[{3, 1}]), Mark::kSignificant);
        EXPECT_EQ(reader.Failed(), lastRun == 3);
    }
}

}  // namespace
}  // namespace NSZentrova::wi
