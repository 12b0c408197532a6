#include "linear/deblur/signal_reader.h"

#include <algorithm>
#include <array>
#include <limits>

#include "foundation/geometry.h"
#include "linear/deblur/comparison.h"
#include "linear/gtin.h"
#include "linear/upc_ean/tables.h"
#include "linear/upc_ean/upc_ean.h"

namespace NSZentrova::linear::Templates {
namespace {

using enum BarcodeType;

constexpr int kDigitSamples = 7 * kSamplesPerModule;
constexpr int kCentreGuardSamples = 5 * kSamplesPerModule;

// Scores.
constexpr float kLeastMean = 15;
constexpr float kKnownSymbolLeniency = 5.5f;
// Neighbouring windows overlap by a digit. They may disagree about it if the reading that agrees is nearly as good.
constexpr float kPairDisagreement = 1.3f;
constexpr float kCentreDisagreement = 1.2f;

constexpr bool IsSetA(int code) { return code < kSetB; }

struct Match {
    float score = 0;
    int code = -1;
    int position = 0;

    void KeepBetter(const Match& other) {
        if (other.score > score) *this = other;
    }
};

// The best match of a window, and the best that agrees with the code read before.
struct Rivals {
    Match best;
    Match agreeing;

    void Offer(const Match& match, bool agrees) {
        best.KeepBetter(match);
        if (agrees) agreeing.KeepBetter(match);
    }
    bool AgreeWithin(float ratio) const { return ZVPositiveDeviation(best.score, agreeing.score) < ratio; }
};

// One window against the templates of a bank, or some of them: how rough the difference is to each, and whether each
// is alike enough to be compared at all.
template <std::size_t Count>
struct Comparisons {
    explicit Comparisons(Comparison comparison) : how(comparison) {}

    std::array<uint16_t, Count> roughness;
    std::array<uint8_t, Count> alike;
    Comparison how;

    // Of the templates from `first` to `end`. Unscreened, all are alike.
    void Make(const Window& window, const TemplateColumns& models, bool screened, int first, int end) {
        MeasureRoughness(window, models, how, first, end, roughness);
        if (screened)
            ScreenTemplates(window.descriptor, models, how.inverted, first, end, alike);
        else
            std::fill(alike.begin() + first, alike.begin() + end, 1);
    }
    float Score(int model) const { return ScoreOfRoughness(roughness[model], how.trim); }
};
using ByCodeComparisons = Comparisons<kCodes>;
using PairComparisons = Comparisons<kCodes * kCodes>;

// Which codes may stand first in a pair, and which second.
struct PairCodes {
    std::array<bool, kCodes> firsts{};
    std::array<bool, kCodes> seconds{};
};

class SignalReader {
public:
    SignalReader(Signal& signal, const TemplateSet& set, const SignalQuery& query)
        : signal_(signal),
          set_(set),
          query_(query),
          isUpcE_(Asks(kUpcE) || Asks(kUpcE1)),
          isKnown_(!query.requiredCodes.empty()) {}

    std::optional<TMSignalResult> Read() {
        if (!ReadStart() || !ReadHalf(false)) return std::nullopt;
        if (!isUpcE_ && !(ReadCentre() && ReadHalf(true))) return std::nullopt;
        if (!ReadEnd()) return std::nullopt;
        const float mean = total_ / (codes_.size() + (isUpcE_ ? 0 : 2));
        return Reaches(mean, kLeastMean) ? Interpret() : std::nullopt;
    }

private:
    bool Asks(BarcodeType type) const { return std::ranges::count(query_.types, type) > 0; }
    bool Reaches(float score, float least) const { return score * (isKnown_ ? kKnownSymbolLeniency : 1) >= least; }
    bool IsGoodDigit(const Match& match) const { return Reaches(match.score, isUpcE_ ? 25 : 15); }
    bool MayBeAt(std::size_t index, int code) const { return !isKnown_ || query_.requiredCodes[index] == code; }
    std::size_t DigitsPerHalf() const { return Asks(kEan8) ? 4 : 6; }

    void Advance(const Match& match) {
        position_ = match.position;
        total_ += match.score;
    }
    void Append(const Match& match) {
        Advance(match);
        codes_.push_back(match.code);
        scores_.push_back(match.score);
    }

    bool MayBeFirst(int code) const {
        if (!MayBeAt(0, code)) return false;
        if (!query_.reversed) return true;
        if (!isUpcE_) return IsSetA(code) != *query_.reversed;
        return *query_.reversed || Asks(IsSetA(code) ? kUpcE1 : kUpcE);
    }

    bool ReadStart() {
        const bool tryForward = !isUpcE_ || query_.reversed != true;
        const bool tryFromEnd = isUpcE_ && query_.reversed != false;
        const bool screened = !isKnown_ && tryForward;
        Match forward;
        Match fromEnd;
        const auto ofThisSet = static_cast<int>(&set_ - InitTemplatesSets().data()) * kCodes;
        for (int position = 0; position < kStartPositions; ++position) {
            const AllSetsComparisons* afterStart = nullptr;
            const AllSetsComparisons* afterCentre = nullptr;
            if (tryForward || screened) afterStart = &signal_.AtStart(position, false);
            if (tryFromEnd || (screened && isUpcE_)) afterCentre = &signal_.AtStart(position, true);
            for (int code = 0; code < kCodes; ++code) {
                if (!MayBeFirst(code)) continue;
                const int model = ofThisSet + code;
                if (screened && !afterStart->alike[model] && !(isUpcE_ && afterCentre->alike[model])) continue;
                if (tryForward) forward.KeepBetter({ScoreOfRoughness(afterStart->roughness[model], 0), code, position});
                if (tryFromEnd)
                    fromEnd.KeepBetter(
                        {ScoreOfRoughness(afterCentre->roughness[model], 0), code, position + kUpcEBackwardOffset});
            }
        }

        // A window of the long guard holds no quiet zone, and so never matches as well.
        const bool startsAtEnd = 2 * fromEnd.score > forward.score;
        if (!Reaches(std::max(forward.score, 2 * fromEnd.score), isUpcE_ ? 25 : 20)) return false;
        Append(startsAtEnd ? fromEnd : forward);
        reversed_ = isUpcE_ ? startsAtEnd : !IsSetA(forward.code);
        return true;
    }

    // Seen backwards, every digit is in the other number set. The left half always begins in set A, and only an EAN-13
    // goes on in set B.
    PairCodes MayPair(bool secondHalf) const {
        const std::size_t next = codes_.size();
        const bool symbolsRightHalf = secondHalf != reversed_;
        const bool atSymbolStart = next == (reversed_ ? 2 * DigitsPerHalf() - 1 : 1);
        const bool anySets = isUpcE_ || (!symbolsRightHalf && Asks(kEan13) && !atSymbolStart);
        PairCodes codes;
        for (int code = 0; code < kCodes; ++code) {
            const bool inSetA = IsSetA(code);
            codes.firsts[code] =
                MayBeAt(next - 1, code) && (anySets || (symbolsRightHalf ? inSetA != reversed_ : reversed_ || inSetA));
            codes.seconds[code] =
                MayBeAt(next, code) && (anySets || (symbolsRightHalf ? inSetA != reversed_ : !reversed_ || !inSetA));
        }
        return codes;
    }

    // The best of the pairs that agree with the digit read before, at each window in turn.
    void OfferAgreeingPairs(std::span<const int> positions, const PairCodes& may, Comparison how, Rivals& rivals) {
        const int last = codes_.back();
        if (!may.firsts[last]) return;
        PairComparisons compared(how);
        for (const int position : positions) {
            compared.Make(signal_.At(position), set_.pairs, IsPairScreened(), last * kCodes, (last + 1) * kCodes);
            for (int second = 0; second < kCodes; ++second)
                if (may.seconds[second] && compared.alike[last * kCodes + second])
                    rivals.Offer({compared.Score(last * kCodes + second), second, position}, true);
        }
    }

    // Whether a pair that disagrees with the digit read before scores so much better than those that agree that the
    // digit is in doubt. Scores fall as roughness grows, so those pairs are the ones up to a roughness, and an
    // identical one, whose score is lower than those of the nearly identical, only if that is enough.
    bool IsOutdone(std::span<const int> positions, const PairCodes& may, Comparison how, const Rivals& agreeing) {
        const auto outdoes = [&](int roughness) {
            Rivals rivals = agreeing;
            rivals.Offer({ScoreOfRoughness(roughness, how.trim)}, false);
            return !rivals.AgreeWithin(kPairDisagreement);
        };
        constexpr int kRoughest = kWhite * kWindowLength;
        const int least = outdoes(0) ? 0 : 1;
        // The first roughness from 1 that no longer outdoes them, by bisection.
        int low = 1;
        int high = kRoughest;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (outdoes(middle))
                low = middle + 1;
            else
                high = middle;
        }
        const int most = low - 1;
        if (most < least) return false;
        std::array<uint8_t, kCodes * kCodes> admitted{};
        for (int first = 0; first < kCodes; ++first)
            if (first != codes_.back() && may.firsts[first])
                std::ranges::copy(may.seconds, admitted.begin() + first * kCodes);
        return std::ranges::any_of(positions, [&](int position) {
            return IsAnyAsSmooth(signal_.At(position), set_.pairs, how, IsPairScreened(), 0, kCodes * kCodes, admitted,
                                 least, most);
        });
    }

    bool IsPairScreened() const { return !isKnown_ && !isUpcE_; }

    // The half's first digit has been read. A curved or slanted symbol drifts, but within a half only one way.
    // A digit is read where the pairs that agree with the one before are good, and no other pair is much better. Those
    // that agree are few and rule out many windows alone, before the others are compared.
    bool ReadHalf(bool secondHalf) {
        const Comparison how{.inverted = secondHalf || (isUpcE_ && reversed_), .trim = 1};
        int drift = 0;
        for (std::size_t digit = 1; digit < DigitsPerHalf(); ++digit) {
            const int expected = position_ + kDigitSamples;
            std::array<int, 3> positions{};
            int count = 0;
            for (const int shift : {-1, 0, 1})
                if (shift * drift >= 0) positions[count++] = expected + shift;
            const auto windows = std::span(positions).first(count);
            const PairCodes may = MayPair(secondHalf);

            Rivals rivals;
            OfferAgreeingPairs(windows, may, how, rivals);
            if (!IsGoodDigit(rivals.agreeing)) return false;
            if (IsOutdone(windows, may, how, rivals)) return false;
            Append(rivals.agreeing);
            drift += position_ - expected;
        }
        return true;
    }

    // Compares the window `distance` samples on, give or take one, with a digit beside a guard.
    template <class Admits>
    Rivals CompareBesideGuard(const TemplateColumns& models, int distance, Admits admits) {
        Rivals rivals;
        ByCodeComparisons compared({.trim = 1});
        for (int position = position_ + distance - 1; position <= position_ + distance + 1; ++position) {
            compared.Make(signal_.At(position), models, false, 0, kCodes);
            for (int code = 0; code < kCodes; ++code)
                if (admits(code)) rivals.Offer({compared.Score(code), code, position}, code == codes_.back());
        }
        return rivals;
    }

    bool ReadCentre() {
        const Rivals before = CompareBesideGuard(set_.beforeCentre, kDigitSamples,
                                                 [&](int code) { return MayBeAt(codes_.size() - 1, code); });
        if (!IsGoodDigit(before.best) || !before.AgreeWithin(kCentreDisagreement)) return false;
        Advance(before.agreeing);

        const Match after = CompareBesideGuard(set_.afterCentre, kCentreGuardSamples, [&](int code) {
                                return MayBeAt(codes_.size(), code) && (reversed_ || IsSetA(code));
                            }).best;
        if (!IsGoodDigit(after)) return false;
        Append(after);
        return true;
    }

    bool ReadEnd() {
        const auto& models = isUpcE_ && !reversed_ ? set_.beforeCentre : set_.beforeEnd;
        const Match end = CompareBesideGuard(models, kDigitSamples, [&](int code) {
                              return MayBeAt(codes_.size() - 1, code) && (isUpcE_ || IsSetA(code) != reversed_);
                          }).best;
        Advance(end);
        return IsGoodDigit(end) && end.code == codes_.back();
    }

    // Few scanners expect a UPC-E1, and its sets are those of a UPC-E read the wrong way, so it must be very plain.
    bool IsPlainEnoughForUpcE1() const {
        constexpr float kLeastFirst = 50;
        constexpr float kLeastOther = 30;
        return isKnown_ || ((reversed_ ? scores_.back() : scores_.front()) >= kLeastFirst &&
                            std::ranges::min(scores_) >= kLeastOther);
    }

    // The symbol that the digits and their number sets spell, before its check digit is tested.
    std::optional<std::pair<BarcodeType, std::string>> Spell(const std::string& digits, std::string sets) const {
        if (isUpcE_) {
            if (const auto check = DigitOfSets(UpcESets, sets); check && Asks(kUpcE))
                return std::pair(kUpcE, '0' + digits + *check);
            for (char& set : sets) set = static_cast<char>('A' + 'B' - set);
            const auto check = DigitOfSets(UpcESets, sets);
            if (!check || !Asks(kUpcE1) || !IsPlainEnoughForUpcE1()) return std::nullopt;
            return std::pair(kUpcE1, '1' + digits + *check);
        }
        if (sets.find('B') == std::string::npos) return std::pair(Asks(kEan8) ? kEan8 : kUpcA, digits);
        const auto first = Asks(kEan8) ? std::nullopt : DigitOfSets(EanCharacterSets, sets.substr(0, 6));
        return first ? std::optional(std::pair(kEan13, *first + digits)) : std::nullopt;
    }

    static std::optional<char> DigitOfSets(std::span<const std::string_view> table, std::string_view sets) {
        const auto row = std::ranges::find(table, sets);
        return row == table.end() ? std::nullopt : std::optional(static_cast<char>('0' + (row - table.begin())));
    }

    std::optional<TMSignalResult> Interpret() const {
        std::string digits;
        std::string sets;
        for (std::size_t i = 0; i < codes_.size(); ++i) {
            const int code = codes_[reversed_ ? codes_.size() - 1 - i : i];
            digits += static_cast<char>('0' + code % kSetB);
            sets += IsSetA(code) != reversed_ ? 'A' : 'B';
        }
        const auto symbol = Spell(digits, sets);
        if (!symbol) return std::nullopt;
        const auto full = isUpcE_ ? UpcEan::UpceToUpca(symbol->second) : symbol->second;
        if (!full || GtinCheckDigit(full->substr(0, full->size() - 1)) != full->back()) return std::nullopt;
        return TMSignalResult{symbol->first, symbol->second, reversed_, codes_};
    }

    Signal& signal_;
    const TemplateSet& set_;
    const SignalQuery& query_;
    const bool isUpcE_;
    const bool isKnown_;

    bool reversed_ = false;
    int position_ = 0;  // of the last window that matched
    float total_ = 0;
    std::vector<int> codes_;
    std::vector<float> scores_;
};

}  // namespace

const Window& Signal::At(int position) {
    static const Window flat;
    if (position < 0 || position + kWindowLength > std::ssize(samples_)) return flat;
    std::optional<Window>& window = windows_[position];
    if (!window) window.emplace(std::span(samples_).subspan(position).first<kWindowLength>());
    return *window;
}

const AllSetsComparisons& Signal::AtStart(int position, bool backwards) {
    std::optional<AllSetsComparisons>& compared = starts_[position + (backwards ? kStartPositions : 0)];
    if (compared) return *compared;
    const AllSetsStarts& starts = TemplatesOfAllSetsStarts();
    const TemplateColumns& models = backwards ? starts.afterCentre : starts.afterStart;
    const Window& window = At(position + (backwards ? kUpcEBackwardOffset : 0));
    compared = AllSetsComparisons{std::vector<uint16_t>(models.count), std::vector<uint8_t>(models.count)};
    MeasureRoughness(window, models, {}, 0, models.count, compared->roughness);
    ScreenTemplates(window.descriptor, models, false, 0, models.count, compared->alike);
    return *compared;
}

std::optional<TMSignalResult> CheckSignalForBarcode(Signal& signal, const TemplateSet& set, const SignalQuery& query) {
    return SignalReader(signal, set, query).Read();
}

}  // namespace NSZentrova::linear::Templates
