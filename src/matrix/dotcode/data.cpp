// The three code sets of DotCode data.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/eci.h"
#include "matrix/dotcode/codewords.h"

namespace NSZentrova::dotcode {
namespace {

enum class CodeSet { kA, kB, kC };

// Values with the same meaning in every code set.
constexpr int kFunction1 = 107;
// Before any data it selects an extended channel, whose number follows in one codeword below 40 or in three.
constexpr int kFunction2 = 108;
constexpr int kLeastLongEci = 40;
constexpr int kValues = 113;  // of a codeword
// Values with a meaning that is not read: a function 2 elsewhere, which joins a message of several symbols, a command
// for the reader, and characters above 127 in the code sets. Their data would come out as wrong text.
constexpr int kFirstUnread = 108;
constexpr int kBinaryLatch = 112;

// Binary compaction packs up to five values of base 259, bytes among them, into one more codeword of base 103.
constexpr int kBinaryBase = 259;
constexpr int kCodewordBase = 103;
constexpr size_t kBinaryGroup = 6;
constexpr int kEndBinary = 110;       // and latch set B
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
        if (value == kFunction2 && bytes_.empty() && !characterSet_) {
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
        if (value >= kFirstUnread) return false;
        if (shiftLeft_ > 0) --shiftLeft_;
        switch (set_) {
            case CodeSet::kC: DecodeInC(value); break;
            case CodeSet::kB: DecodeInB(value); break;
            case CodeSet::kA: DecodeInA(value); break;
        }
        return true;
    }

    // False when the data ends in a group that holds no value.
    bool Flush() {
        if (binary_ && !group_.empty() && !FlushGroup()) return false;
        binary_ = false;
        return true;
    }

    // False while the number of an extended channel is incomplete.
    bool IsComplete() const { return !eciDigits_; }

    DotcodeData Finish() const {
        // Data that begins with two digits is GS1 without saying so; a function 1 before it says that it is not.
        const bool flagged = firstFunction1_ || secondFunction1_;
        const auto isDigit = [](uint8_t byte) { return byte >= '0' && byte <= '9'; };
        const bool startsWithDigits = bytes_.size() > 1 && isDigit(bytes_[0]) && isDigit(bytes_[1]);
        return {bytes_, (bytes_.size() > 1 && flagged) || startsWithDigits ? !flagged : false,
                characterSet_ ? std::string(characterSet_->Name()) : std::string()};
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
        characterSet_ = ECICharacterSet::ByValue(number);
        return characterSet_.has_value();
    }

    bool DecodeBinary(int value) {
        if (value < kCodewordBase) {
            group_.push_back(value);
            return group_.size() < kBinaryGroup || FlushGroup();
        }
        if (value != kEndBinary || !Flush()) return false;
        Latch(CodeSet::kB);
        return true;
    }

    // Only bytes are read among the values of a group.
    bool FlushGroup() {
        uint64_t packed = 0;
        for (const int codeword : group_) packed = packed * kCodewordBase + codeword;
        const size_t count = group_.size() - 1;
        group_.clear();
        std::array<uint8_t, kBinaryGroup - 1> values{};
        for (size_t k = count; k-- > 0; packed /= kBinaryBase) {
            if (packed % kBinaryBase > 255) return false;
            values[k] = static_cast<uint8_t>(packed % kBinaryBase);
        }
        if (count == 0 || packed != 0) return false;
        bytes_.insert(bytes_.end(), values.begin(), values.begin() + count);
        return true;
    }

    std::vector<uint8_t> bytes_;
    bool binary_ = false;
    std::vector<int> group_;                     // codewords of binary compaction
    std::optional<std::vector<int>> eciDigits_;  // of an extended channel's number, while it is read
    std::optional<ECICharacterSet> characterSet_;
    CodeSet set_ = CodeSet::kC;
    CodeSet saved_ = CodeSet::kC;
    bool shifted_ = false;
    int shiftLeft_ = 0;
    std::optional<int> batchCountdown_;
    bool firstFunction1_ = false;
    bool secondFunction1_ = false;
};

}  // namespace

std::optional<DotcodeData> DecodeCodewords(std::span<const int> codewords) {
    DataDecoder decoder;
    int previous = -1;
    for (const int value : codewords) {
        if (value == kLatchAfterData && previous == kLatchAfterData) break;
        if (value < 0 || !decoder.Decode(value)) return std::nullopt;
        previous = value;
    }
    if (!decoder.IsComplete() || !decoder.Flush()) return std::nullopt;
    DotcodeData data = decoder.Finish();
    if (data.bytes.empty()) return std::nullopt;
    return data;
}

}  // namespace NSZentrova::dotcode
