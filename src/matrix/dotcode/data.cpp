// The three code sets of DotCode data.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/eci.h"
#include "matrix/dotcode/codewords.h"

namespace NSZentrova::dotcode {
namespace {

enum class CodeSet { kA, kB, kC };

// Values with the same meaning in every code set.
constexpr int kFunction1 = 107;
// It selects an extended channel, whose number follows in one codeword below 40 or in three. As the last value of the
// data it says that the two values before it are the symbol's place in a sequence and the number of symbols.
constexpr int kFunction2 = 108;
constexpr int kLeastLongEci = 40;
constexpr int kValues = 113;  // of a codeword
// The next value is a character of set A or B, plus 128.
constexpr int kUpperShiftA = 110;
constexpr int kUpperShiftB = 111;
constexpr int kBinaryLatch = 112;

// Binary compaction packs up to five values of base 259, bytes among them, into one more codeword of base 103.
constexpr int kBinaryBase = 259;
constexpr int kCodewordBase = 103;
constexpr size_t kBinaryGroup = 6;
constexpr int kEndBinaryToA = 109;  // elsewhere a command for the reader, which stands for no data
constexpr int kEndBinaryToB = 110;
constexpr int kLatchAfterData = 106;  // a second one in a row ends the data

// Code set C shortens a common GS1 pair: the expiry date (17), whose six digits come next, and a batch number (10).
constexpr int kDateAndBatch = 100;
constexpr int kDatePairs = 3;

class DataDecoder {
public:
    // False on a value that is not read.
    bool Decode(int value) {
        if (binary_) return DecodeBinary(value);
        if (eciDigits_) return DecodeEci(value);
        if (value == kFunction2) {
            eciDigits_.emplace();
            return true;
        }
        if (value == kBinaryLatch) {
            binary_ = true;
            return true;
        }
        if (shiftLeft_ == 0 && shifted_) {
            set_ = saved_;
            shifted_ = false;
        }
        if (batchCountdown_ && (*batchCountdown_)-- == 0) {
            Append("10");
            batchCountdown_.reset();
        }
        if (value == kFunction1) {
            if (bytes_.empty())
                firstFunction1_ = true;
            else if (bytes_.size() == 1)
                secondFunction1_ = true;
            else
                bytes_.push_back(29);  // the group separator between GS1 element strings
        }
        if (upperShift_) return DecodeUpperShifted(value);
        if (value == kUpperShiftA || value == kUpperShiftB) {
            upperShift_ = value == kUpperShiftA ? CodeSet::kA : CodeSet::kB;
            return true;
        }
        if (shiftLeft_ > 0) --shiftLeft_;
        DecodeIn(set_, value);
        return true;
    }

    // False when the data ends in a group that holds no value.
    bool Flush() {
        if (binary_ && !group_.empty() && !FlushGroup()) return false;
        binary_ = false;
        return true;
    }

    // False while the number of an extended channel is incomplete, and when a channel is selected for no data: that is
    // no symbol's end but a misread one's.
    bool IsComplete() const { return !eciDigits_ && (!channelAt_ || *channelAt_ < bytes_.size()); }

    DotcodeData Finish() const {
        // Data that begins with two digits is GS1 without saying so; a function 1 before it says that it is not.
        const bool flagged = firstFunction1_ || secondFunction1_;
        const auto isDigit = [](uint8_t byte) { return byte >= '0' && byte <= '9'; };
        const bool startsWithDigits = bytes_.size() > 1 && isDigit(bytes_[0]) && isDigit(bytes_[1]);
        return {bytes_, (bytes_.size() > 1 && flagged) || startsWithDigits ? !flagged : false, eci_};
    }

private:
    void Append(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    void Shift(CodeSet set, int count) {
        if (!shifted_) saved_ = set_;
        shifted_ = true;
        set_ = set;
        shiftLeft_ = count;
    }
    void Latch(CodeSet set) {
        set_ = set;
        shifted_ = false;
        shiftLeft_ = 0;
    }

    // Values above those of a set's characters and switches stand for nothing here.
    void DecodeIn(CodeSet set, int value) {
        switch (set) {
            case CodeSet::kC: DecodeInC(value); break;
            case CodeSet::kB: DecodeInB(value); break;
            case CodeSet::kA: DecodeInA(value); break;
        }
    }

    bool DecodeUpperShifted(int value) {
        constexpr int kCharacters = 96;  // of sets A and B
        const CodeSet set = *std::exchange(upperShift_, std::nullopt);
        if (value >= kCharacters) return false;
        if (shiftLeft_ > 0) --shiftLeft_;
        DecodeIn(set, value);
        bytes_.back() += 128;
        return true;
    }

    void DecodeInC(int value) {
        if (value < kDateAndBatch) {
            bytes_.push_back(static_cast<uint8_t>('0' + value / 10));
            bytes_.push_back(static_cast<uint8_t>('0' + value % 10));
        } else if (value == kDateAndBatch) {
            Append("17");
            batchCountdown_ = kDatePairs;
        } else if (value == 101) {
            Latch(CodeSet::kA);
        } else if (value == 102) {
            Shift(CodeSet::kB, 1);
        } else if (value <= 105) {
            Shift(CodeSet::kB, value - 101);
        } else if (value == 106) {
            Latch(CodeSet::kB);
        }
    }

    // Set B has the printable characters and a few controls of text.
    void DecodeInB(int value) {
        constexpr std::array<uint8_t, 4> kControls{9, 28, 29, 30};  // tab and the separators of files, groups, records
        if (value < 96)
            bytes_.push_back(static_cast<uint8_t>(value + 32));
        else if (value == 96)
            Append("\r\n");
        else if (value <= 100)
            bytes_.push_back(kControls[value - 97]);
        else if (value == 101)
            Shift(CodeSet::kA, 1);
        else if (value == 102)
            Latch(CodeSet::kA);
        else if (value <= 105)
            Shift(CodeSet::kC, value - 101);
        else if (value == 106)
            Latch(CodeSet::kC);
    }

    // Set A has the upper-case characters and all controls.
    void DecodeInA(int value) {
        if (value < 64)
            bytes_.push_back(static_cast<uint8_t>(value + 32));
        else if (value < 96)
            bytes_.push_back(static_cast<uint8_t>(value - 64));
        else if (value <= 101)
            Shift(CodeSet::kB, value - 95);
        else if (value == 102)
            Latch(CodeSet::kB);
        else if (value <= 105)
            Shift(CodeSet::kC, value - 101);
        else if (value == 106)
            Latch(CodeSet::kC);
    }

    bool DecodeEci(int value) {
        constexpr int kLongEciDigits = 3;
        std::vector<int>& digits = *eciDigits_;
        digits.push_back(value);
        if (digits[0] >= kLeastLongEci && std::ssize(digits) < kLongEciDigits) return true;
        const int number = digits.size() == 1 ? digits[0]
                                              : (digits[0] - kLeastLongEci) * kValues * kValues + digits[1] * kValues +
                                                    digits[2] + kLeastLongEci;
        eciDigits_.reset();
        return ChangeCharacterSet(number);
    }

    bool ChangeCharacterSet(int eci) {
        const auto set = ECICharacterSet::ByValue(eci);
        if (set) eci_.Change(bytes_.size(), *set);
        channelAt_ = bytes_.size();
        return set.has_value();
    }

    bool DecodeBinary(int value) {
        if (value < kCodewordBase) {
            group_.push_back(value);
            return group_.size() < kBinaryGroup || FlushGroup();
        }
        if ((value != kEndBinaryToA && value != kEndBinaryToB) || !Flush() || binaryEciBytes_ > 0) return false;
        Latch(value == kEndBinaryToA ? CodeSet::kA : CodeSet::kB);
        return true;
    }

    // The values of a group are bytes, or an ECI: 256, 257 or 258 and its number in that many more bytes less 255.
    bool FlushGroup() {
        constexpr int kEciOfOneByte = 256;
        constexpr int kEciOfThreeBytes = 258;
        uint64_t packed = 0;
        for (const int codeword : group_) packed = packed * kCodewordBase + codeword;
        const size_t count = group_.size() - 1;
        group_.clear();
        std::array<int, kBinaryGroup - 1> values{};
        for (size_t k = count; k-- > 0; packed /= kBinaryBase) values[k] = static_cast<int>(packed % kBinaryBase);
        if (count == 0 || packed != 0) return false;
        for (const int value : std::span(values).first(count)) {
            if (binaryEciBytes_ > 0) {
                if (value > 255) return false;
                binaryEci_ = binaryEci_ * 256 + value;
                if (--binaryEciBytes_ == 0 && !ChangeCharacterSet(binaryEci_)) return false;
            } else if (value >= kEciOfOneByte && value <= kEciOfThreeBytes) {
                binaryEciBytes_ = value - kEciOfOneByte + 1;
                binaryEci_ = 0;
            } else {
                bytes_.push_back(static_cast<uint8_t>(value));
            }
        }
        return true;
    }

    std::vector<uint8_t> bytes_;
    bool binary_ = false;
    std::vector<int> group_;                     // codewords of binary compaction
    std::optional<std::vector<int>> eciDigits_;  // of an extended channel's number, while it is read
    EciRuns eci_;
    int binaryEciBytes_ = 0;  // still to come of the number of an ECI in binary compaction
    int binaryEci_ = 0;
    std::optional<size_t> channelAt_;  // the number of bytes before the latest ECI
    CodeSet set_ = CodeSet::kC;
    CodeSet saved_ = CodeSet::kC;
    bool shifted_ = false;
    int shiftLeft_ = 0;
    std::optional<int> batchCountdown_;
    bool firstFunction1_ = false;
    bool secondFunction1_ = false;
    std::optional<CodeSet> upperShift_;  // of the next value
};

// A symbol of a sequence ends its data with its place and the number of symbols, digits and capitals from 1 to Z, and a
// function 2. They are values of set B in whatever set the data ended, and encoders may pad the data before them.
// False when the data end so but the place is not one of the sequence.
bool TakeSequence(std::span<const int>& codewords) {
    if (codewords.size() < 3 || codewords.back() != kFunction2) return true;
    const auto number = [](int value) {
        const int c = value + ' ';
        return c >= '1' && c <= '9' ? c - '0' : (c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0);
    };
    const int place = number(codewords[codewords.size() - 3]);
    const int size = number(codewords[codewords.size() - 2]);
    codewords = codewords.first(codewords.size() - 3);
    return place > 0 && place <= size;
}

}  // namespace

std::optional<DotcodeData> DecodeCodewords(std::span<const int> codewords) {
    if (!TakeSequence(codewords)) return std::nullopt;
    DataDecoder decoder;
    int previous = -1;
    for (const int value : codewords) {
        if (value == kLatchAfterData && previous == kLatchAfterData) break;
        if (value < 0 || !decoder.Decode(value)) return std::nullopt;
        previous = value;
    }
    if (!decoder.Flush() || !decoder.IsComplete()) return std::nullopt;
    DotcodeData data = decoder.Finish();
    if (data.bytes.empty()) return std::nullopt;
    return data;
}

}  // namespace NSZentrova::dotcode
