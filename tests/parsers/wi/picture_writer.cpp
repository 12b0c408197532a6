/*
 * Draws a picture's coefficients from a fixed-seed generator while encoding them, so that a test
 * gets both the bit stream and an exact record of what it holds. The low bands of all components
 * go out first, then one of three scheme methods works through the levels. The schemes share one
 * mask per component: positions become significant or implied there, and the mask coders leave out
 * what a reader can already infer. Details are recorded in one place, and their bits are written
 * from that same record. Bits go out in call order, so reordering calls changes the format.
 */
#include "parsers/wi/picture_writer.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>

#include "parsers/wi/schemes/walks.h"

namespace NSZentrova::wi {
namespace {

using Positions = std::vector<Position>;
using Codes = std::map<std::string, std::string_view>;

// Invent gives indices of 6 at most, so four bits hold any of them.
constexpr int kIndexBits = 4;

// The key lists, in ascending order, the quadrants that hold something; the value is the prefix
// code for that set. The empty set has no code and at() would throw for it, so Quadtree may only
// be entered with an area that has a significant position.
const Codes kQuadrantCodes{{"0", "100"},    {"1", "101"},     {"2", "110"},     {"3", "111"},     {"0123", "000"},
                           {"03", "0100"},  {"12", "0101"},   {"01", "01100"},  {"23", "01101"},  {"02", "01110"},
                           {"13", "01111"}, {"013", "00100"}, {"123", "00101"}, {"023", "00110"}, {"012", "00111"}};
// The code lengths match those above, but the digits count a leaf's positions in InRows order, and
// the pairs with four bits are 02 and 13 instead of 03 and 12. The tables are not interchangeable.
const Codes kPositionCodes{{"0", "100"},    {"1", "101"},     {"2", "110"},     {"3", "111"},     {"0123", "000"},
                           {"02", "0100"},  {"13", "0101"},   {"01", "01100"},  {"12", "01101"},  {"23", "01110"},
                           {"03", "01111"}, {"012", "00100"}, {"123", "00101"}, {"023", "00110"}, {"013", "00111"}};

Positions InRows(const Rectangle& area) {
    Positions positions;
    area.ForEach([&](Position p) { positions.push_back(p); });
    return positions;
}

Positions InQuadrants(const Rectangle& area, Curve curve, int orientation) {
    Positions positions;
    WalkQuadrants(area, curve, orientation, [&](Position p) { positions.push_back(p); });
    return positions;
}

// The inverse of the rule that the decoder uses. The last parent along an axis takes whatever is left.
Rectangle ChildrenOf(Position p, const Band& finer) {
    const Rectangle parents = finer.Coarser().Bounds();
    const Rectangle bounds = finer.Bounds();
    // In a high half both the parents and the children are counted from the start of the whole
    // axis, so doubling overshoots by 1 or 2. Parent 3 on an extent of 9 gives 2 * 3 - 1 = 5, and
    // parent 4 on an extent of 11 gives 2 * 4 - 2 = 6.
    const auto first = [](int i, bool high, int extent) { return 2 * i - (high ? 1 + extent % 4 / 2 : 0); };
    const int top = first(p.row, finer.HasHighRows(), finer.level.rows);
    const int left = first(p.column, finer.HasHighColumns(), finer.level.columns);
    return {top, left, p.row + 1 == parents.bottom ? bounds.bottom : top + 2,
            p.column + 1 == parents.right ? bounds.right : left + 2};
}

// Good for one Write call: the masks, the generator and the recorded details all carry on from
// where the previous step left them.
class PictureWriter {
public:
    PictureWriter(BitWriter& out, Size size, const CodingParameters& coding)
        : out_(out),
          picture_{size, coding},
          coding_(coding),
          levels_(size.LevelCount()),
          masks_(coding.components, Mask(size)) {}

    InventedPicture Write() {
        for (component_ = 0; component_ < coding_.components; ++component_) LowBand();
        // Without levels scheme 0 writes no mask section at all, while the loops of the other two
        // schemes simply run zero times.
        if (coding_.scheme == 0 && levels_ > 0) SchemeZero();
        if (coding_.scheme == 1) SchemeOne();
        if (coding_.scheme == 2) SchemeTwo();
        return picture_;
    }

private:
    // The limit must be positive. A plain remainder keeps the numbers the same with every standard
    // library, which the standard distributions do not promise.
    int Below(int limit) { return static_cast<int>(random_() % limit); }
    Mask& mask() { return masks_[component_]; }
    bool Significant(Position p) { return mask()[p] == Mark::kSignificant; }
    bool Implied(Position p) { return mask()[p] == Mark::kImplied; }
    bool Any(const Rectangle& area) { return mask().Count(area, Mark::kSignificant) > 0; }
    bool AllImplied(const Rectangle& area) { return mask().Count(area, Mark::kImplied) == area.Area(); }
    Band BandAt(int level, int index) const { return {picture_.size.AtLevel(level), index}; }

    // Hands the value back so that a caller can write a bit and branch on it in one expression.
    // Behind a short-circuit the bit is written only if the call is reached.
    bool Flag(bool value) {
        out_.Put(value, 1);
        return value;
    }

    void Scatter(const Band& band, int percent) {
        for (const Position p : InRows(band.Bounds()))
            if (coding_.modelSelect != 3 && !Implied(p) && Below(100) < percent) mask()[p] = Mark::kSignificant;
    }

    // Middle greys, and a little colour.
    void LowBand() {
        constexpr int kWidth = 10;
        constexpr int kCentre = 300;
        out_.Put(kWidth, 5).Put(kCentre, kWidth);
        Plane<int>& plane = picture_.lowBands.emplace_back(picture_.size.AtLevel(levels_));
        for (const Position p : InRows(Rectangle::Of(plane.size()))) {
            // Each enlargement halves the values, hence the shift by the number of levels. With no
            // levels and a step of 10, the first component gets 96 / 20 = 4 up to 159 / 20 = 7.
            // The sum with kCentre has to fit kWidth bits.
            const int m = component_ == 0 ? ((96 + Below(64)) << levels_) / (2 * coding_.stepValue) : Below(5) - 2;
            out_.Put(kCentre + m, kWidth);
            // A reader puts a value in the middle of its step, in units of 1/32 of a sample: 4
            // with a step of 10 becomes 9 * 10 * 32 = 2880, a sample of 90. Zero stays zero for
            // colour but counts as half a step up for the first component.
            plane[p] = (m > 0 ? 2 * m + 1 : m < 0 ? 2 * m - 1 : component_ == 0) * coding_.stepValue * 32;
        }
    }

    Detail Invent(int level, int band, Position p, int leastIndex) {
        // A braced list is evaluated from left to right, so the sign is drawn before the index.
        // Swapping the two draws would change all that follows. The caller gets a copy, which
        // later growth of the vector cannot invalidate.
        picture_.details.push_back({component_, level, band, p, Below(2) == 1, leastIndex + Below(6)});
        return picture_.details.back();
    }

    // For the coders 1 to 3 of schemes 0 and 1.
    void SignAndIndex(int coder, HuffmanWriter& model, bool negative, int index) {
        // The sign is a bare bit ahead of the index for all three coders. Coder 0 must not come
        // here, since it would write a sign and no index.
        Flag(negative);
        if (coder == 1) model.Symbol(index, kIndexBits);
        if (coder == 2) out_.Unary(index);
        if (coder == 3) out_.Put(index, kIndexBits);
    }

    void ZeroRunsOf(const Positions& positions, HuffmanWriter& model, const Visit& coefficient) {
        // Open, significant, implied, open, open gives run 1, the coefficient, then run 2: implied
        // positions are neither counted nor do they end a run.
        int run = 0;
        for (const Position p : positions) {
            if (Significant(p)) {
                model.Value(std::exchange(run, 0));
                coefficient(p);
            } else if (!Implied(p)) {
                ++run;
            }
        }
        // The closing run is written even if it is 0, so a list without significant positions
        // still costs one value.
        model.Value(run);
    }

    void Quadtree(const Rectangle& area, const std::function<void(const Rectangle&)>& leaf) {
        if (!area.CanSplit()) return leaf(area);
        const std::array<Rectangle, 4> parts = area.Split();
        std::string used;
        for (int i = 0; i < 4; ++i)
            if (Any(parts[i])) used += static_cast<char>('0' + i);
        // A quadrant without any positions counts as implied too, because 0 equals 0.
        int empty = std::ranges::count_if(parts, [&](const Rectangle& part) { return AllImplied(part); });
        if (empty == 0) {
            out_.Put(kQuadrantCodes.at(used));
            // Sets of three are visited along the cycle 0, 1, 3, 2, and 013 already is in that
            // order. The other sets go in ascending order.
            const Codes clockwise{{"123", "132"}, {"023", "320"}, {"012", "201"}};
            for (const char i : clockwise.contains(used) ? clockwise.at(used) : std::string_view(used))
                Quadtree(parts[i - '0'], leaf);
            return;
        }
        for (const Rectangle& part : parts) {
            if (AllImplied(part)) continue;
            // The area is known to hold something, so once three quadrants are known to be empty
            // the fourth needs no flag. With one implied quadrant and two zero flags, the last
            // follows without a bit.
            if (empty == 3 || Flag(Any(part))) {
                Quadtree(part, leaf);
            } else {
                ++empty;
            }
        }
    }

    // The last component of a colour picture has no details at the finest level.
    int FinestLevel() const { return component_ == 2 ? 1 : 0; }

    void SchemeZero() {
        // The masks of all components come before any detail, because the levels below are
        // interleaved by component and need them complete.
        for (component_ = 0; component_ < coding_.components; ++component_) {
            InventMask();
            out_.Unary(FinestLevel());
            if (coding_.modelSelect < 2) MaskAsRuns();
            if (coding_.modelSelect == 2) MaskAsQuadtrees();
        }
        for (int level = levels_ - 1; level >= 0; --level)
            for (component_ = 0; component_ < coding_.components; ++component_)
                if (level >= FinestLevel()) MaskedLevel(level);
    }

    void InventMask() {
        // Fine to coarse, since a parent's mark follows from its children. In this scheme implied
        // means that a finer detail lies below: the position does get a detail, but the mask does
        // not mention it.
        for (int level = FinestLevel(); level < levels_; ++level) {
            for (int b = 0; b < 3; ++b) {
                for (const Position p : level > 0 ? InRows(BandAt(level, b).Bounds()) : Positions()) {
                    const Rectangle children = ChildrenOf(p, BandAt(level - 1, b));
                    // One child that is not open is enough. This has to precede Scatter, which
                    // passes over implied positions.
                    if (mask().Count(children, Mark::kOpen) < children.Area()) mask()[p] = Mark::kImplied;
                }
                Scatter(BandAt(level, b), b == 1 ? 40 : 10);
            }
        }
    }

    void MaskAsRuns() {
        // The bands of all levels form one list, so a run may cross from one band or level into
        // the next and there is a single closing run.
        Positions all;
        for (int level = FinestLevel(); level < levels_; ++level) {
            const bool even = (level - FinestLevel()) % 2 == 0;
            for (int i = 0; i < 3; ++i) {
                // Model 1 changes the band order and the curve's orientation from level to level:
                // bands 0, 2, 1 with orientations 3, 0, 0, then bands 1, 2, 0 with 1, 2, 2.
                const Positions band = coding_.modelSelect == 0
                                           ? InRows(BandAt(level, i).Bounds())
                                           : InQuadrants(BandAt(level, (even ? "021" : "120")[i] - '0').Bounds(),
                                                         Curve::kPlain, (even ? "300" : "122")[i] - '0');
                all.insert(all.end(), band.begin(), band.end());
            }
        }
        HuffmanWriter model(out_, 256, 64);
        ZeroRunsOf(all, model, [](Position) {});
    }

    void MaskAsQuadtrees() {
        const auto leaf = [&](const Rectangle& area) {
            const Positions positions = InRows(area);
            // A leaf is visited only if it holds something, so a single candidate must be the
            // significant one and costs no bits. Four candidates in a leaf of four share one code,
            // and anything else takes a flag per candidate.
            const int candidates = area.Area() - mask().Count(area, Mark::kImplied);
            const bool asSet = area.Area() == 4 && candidates == 4;
            std::string used;
            for (std::size_t i = 0; i < positions.size(); ++i) {
                if (Significant(positions[i])) used += static_cast<char>('0' + i);
                if (!asSet && candidates > 1 && !Implied(positions[i])) Flag(Significant(positions[i]));
            }
            if (asSet) out_.Put(kPositionCodes.at(used));
        };
        for (int level = FinestLevel(); level < levels_; ++level)
            for (int b = 0; b < 3; ++b)
                if (const Rectangle area = BandAt(level, b).Bounds(); Flag(Any(area))) Quadtree(area, leaf);
    }

    // Coder 0 changes from the Huffman code to the arithmetic one at level 1.
    void MaskedLevel(int level) {
        std::vector<Detail> details;
        for (int b = 0; b < 3; ++b)
            for (const Position p : InRows(BandAt(level, b).Bounds()))
                if (mask()[p] != Mark::kOpen) details.push_back(Invent(level, b, p, Significant(p)));
        const int coder = coding_.coderSelect == 0 && level > 1 ? 1 : coding_.coderSelect;
        // The reader knows that a significant index is not 0, so 1 to 6 travel as 0 to 5. Coder 3
        // sends the index as it is.
        const auto sent = [&](const Detail& d) { return d.index - (coder != 3 && Significant(d.position)); };

        if (coder == 0) {
            // Written once per component, at the first level that uses the arithmetic code: level
            // 1, or level 0 if that is the only one.
            if (level == std::min(1, levels_ - 1)) out_.Put(0, 5);
            // All signs go out as bare bits first, because the arithmetic code that follows forms
            // one unbroken stretch up to Finish.
            for (const Detail& detail : details) Flag(detail.negative);
            ArithmeticWriter arithmetic(out_, 0);
            for (const Detail& detail : details) arithmetic.Symbol(sent(detail));
            return arithmetic.Finish();
        }
        if (coder != 2) out_.Put(kIndexBits, 5);
        HuffmanWriter model(out_, 2048, 3);
        for (const Detail& detail : details) SignAndIndex(coder, model, detail.negative, sent(detail));
    }

    // Of four levels or more, the second has no details and so silences nothing.
    void SchemeOne() {
        // One model serves all levels and components, so what it has learnt carries over. A fresh
        // one per level would give different bits.
        HuffmanWriter model(out_, coding_.modelSelect == 2 ? 64 : 256, 64);
        for (int level = levels_ - 1; level >= 0; --level) {
            if (!Flag(levels_ < 4 || level != levels_ - 2)) continue;
            for (component_ = 0; component_ < coding_.components; ++component_) ZeroTreeLevel(level, model);
        }
    }

    void ZeroTreeLevel(int level, HuffmanWriter& model) {
        const int coder = coding_.coderSelect;
        if (coder % 2 == 1) out_.Put(kIndexBits, 5);
        ArithmeticWriter arithmetic(out_, 1);
        HuffmanWriter magnitudes(out_, 2048, 3);
        for (int b = 0; b < 3 && coding_.modelSelect != 3; ++b) {
            const Band band = BandAt(level, b);
            Scatter(band, 55);
            const auto coefficient = [&](Position p) {
                const Detail detail = Invent(level, b, p, 0);
                // Zero is kept for a position without a detail, so the sign is folded in from 1
                // upwards: index 3 becomes 7 if negative and 8 if positive.
                if (coder == 0) return arithmetic.Value(2 * detail.index + (detail.negative ? 1 : 2));
                SignAndIndex(coder, magnitudes, detail.negative, detail.index);
            };
            if (coder == 0) {
                const Rectangle area = band.Bounds();
                for (const Position p :
                     coding_.modelSelect == 0 ? InRows(area) : InQuadrants(area, Curve::kSchemeOne, 0))
                    if (!Implied(p)) Significant(p) ? coefficient(p) : arithmetic.Value(0);
            } else if (coding_.modelSelect == 0) {
                AlternatingRuns(band, model, coefficient);
            } else if (Flag(Any(band.Bounds()))) {
                // The choice alternates with level and band so that one picture exercises both
                // forms.
                Flag((level + b) % 2 == 1) ? Blocks(band, model, coefficient) : ZeroTreeQuadtree(band, coefficient);
            }
            // Here implied means silent: a position without a detail rules out its whole subtree,
            // as implied positions pass the mark on. This must come after the band is coded, since
            // ZeroTreeQuadtree may still turn open positions into significant ones.
            for (const Position p : level > 0 ? InRows(band.Bounds()) : Positions())
                if (!Significant(p))
                    for (const Position child : InRows(ChildrenOf(p, BandAt(level - 1, b))))
                        mask()[child] = Mark::kImplied;
        }
        if (coder == 0) arithmetic.Finish();
    }

    void AlternatingRuns(const Band& band, HuffmanWriter& model, const Visit& coefficient) {
        std::vector<Positions> runs(1);
        for (const Position p : InRows(band.Bounds())) {
            if (Implied(p)) continue;
            // Odd runs, counted from one, hold open positions and even runs significant ones. A
            // band that starts with two significant positions and then an open one gives the
            // lengths 0, 2, 1.
            if (Significant(p) != (runs.size() % 2 == 0)) runs.emplace_back();
            runs.back().push_back(p);
        }
        for (const Positions& run : runs) {
            model.Value(run.size());
            for (const Position p : run)
                if (Significant(p)) coefficient(p);
        }
    }

    void Blocks(const Band& band, HuffmanWriter& model, const Visit& coefficient) {
        const Rectangle area = band.Bounds();
        for (const auto [top, left] : InRows(area)) {
            const Rectangle block{top, left, std::min(top + 2, area.bottom), std::min(left + 2, area.right)};
            if ((top - area.top) % 2 == 1 || (left - area.left) % 2 == 1 || AllImplied(block)) continue;
            int pattern = 0;
            // The first position ends up in the highest bit: alone it makes 8 in a full block but
            // 2 in a block cut to two positions. Implied positions add a 0 bit.
            for (const Position p : InRows(block)) pattern = 2 * pattern + Significant(p);
            model.Symbol(pattern, 4);
            for (const Position p : InRows(block))
                if (Significant(p)) coefficient(p);
        }
    }

    void ZeroTreeQuadtree(const Band& band, const Visit& coefficient) {
        Quadtree(band.Bounds(), [&](const Rectangle& leaf) {
            for (const Position p : InRows(leaf)) {
                if (Implied(p) || (leaf.top != band.index && !Flag(Significant(p)))) continue;
                // A leaf whose top row equals the band's index carries no flags, and all its
                // positions that are not implied get a coefficient. The mark records that for the
                // loop that silences the children.
                mask()[p] = Mark::kSignificant;
                coefficient(p);
            }
        });
    }

    // Level 1 has details for the first component only, and level 2 has none.
    void SchemeTwo() {
        HuffmanWriter runs(out_, 256, 64);
        for (int level = levels_ - 1; level >= 0; --level) {
            out_.Put(level == 1 ? "01" : level == 2 ? "00" : "1");
            const int components = level == 1 ? 1 : level == 2 ? 0 : coding_.components;
            for (component_ = 0; component_ < components && coding_.modelSelect != 3; ++component_) {
                // Magnitudes start afresh for each component and level, whereas the run model
                // lives as long as the whole scheme.
                HuffmanWriter magnitudes(out_, 256, 3);
                for (int b = 0; b < 3; ++b) IndependentBand(level, b, runs, magnitudes);
            }
        }
    }

    // Band 2 of level 1 has its last coefficient only.
    void IndependentBand(int level, int b, HuffmanWriter& runs, HuffmanWriter& magnitudes) {
        const Rectangle area = BandAt(level, b).Bounds();
        const Position last{area.bottom - 1, area.right - 1};
        const bool lastOnly = level == 1 && b == 2;
        Scatter(BandAt(level, b), lastOnly ? 0 : 20);
        if (lastOnly) mask()[last] = Mark::kSignificant;
        const auto coefficient = [&](Position p) {
            const Detail detail = Invent(level, b, p, 1);
            const int sent = detail.index - 1;
            Flag(detail.negative);
            if (coding_.countA == 1) return magnitudes.Value(sent);
            // Values 0 to 5 become a unary count of 0, 1, 1, 2, 2, 3, followed by a last bit of 1
            // for odd and 0 for even values. Zero has no last bit.
            out_.Unary((sent + 1) / 2).Put(sent % 2, sent > 0 ? 1 : 0);
        };
        if (coding_.modelSelect == 0) return ZeroRunsOf(InRows(area), runs, coefficient);
        if (coding_.modelSelect == 1) return ZeroRunsOf(InQuadrants(area, Curve::kPlain, 0), runs, coefficient);
        if (!Flag(Any(area))) return;
        // The band's flag promised a coefficient, so if all the flags before the last position are
        // 0, the last one is certain and gets no flag. If others are set too, it is flagged like
        // the rest.
        const bool implicit = Significant(last) && mask().Count(area, Mark::kSignificant) == 1;
        for (const Position p : InRows(area))
            if ((implicit && p == last) || Flag(Significant(p))) coefficient(p);
    }

    BitWriter& out_;
    InventedPicture picture_;
    CodingParameters coding_;
    int levels_;
    std::vector<Mask> masks_;
    // A member instead of a parameter: mask(), FinestLevel and Invent read it, so a loop has to
    // set it before calling any of them.
    int component_ = 0;
    std::mt19937 random_{1};
};

}  // namespace

void WriteCodingParameters(BitWriter& out, const CodingParameters& coding) {
    // A step of 10 goes out as a 1 and eight bits, a step of 300 as a 0 and sixteen.
    const bool shortStep = coding.stepValue < 256;
    out.Put(coding.depth, 5).Put(coding.IsColour(), 1).Put(shortStep, 1).Put(coding.stepValue, shortStep ? 8 : 16);
    out.Put(coding.scheme, 2).Put(coding.modelSelect, 2).Put(coding.coderSelect, 2);
    out.Unary(coding.countA).Unary(coding.countB).Unary(coding.countC).Put(coding.decoderSelect, 1);
}

BitWriter WriteHeader(int version, Size size, const CodingParameters& coding) {
    BitWriter out;
    out.Append({'W', 'I'}).Put(version, 8).Put(size.rows, 16).Put(size.columns, 16);
    WriteCodingParameters(out, coding);
    return out;
}

InventedPicture WritePicture(BitWriter& out, Size size, const CodingParameters& coding) {
    // The seed is fixed, so equal arguments give the same picture each time. Its bits start right
    // where the writer stands, without alignment.
    return PictureWriter(out, size, coding).Write();
}

}  // namespace NSZentrova::wi
