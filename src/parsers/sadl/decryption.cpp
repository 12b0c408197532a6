/*
 * Turns a licence payload into plaintext by raising each of its RSA blocks to a public exponent.
 * SetPublicKeys parses a pair of keys and puts it in a process-wide store, from which decrypt_data
 * picks the pair for the version that the payload's header shows. The keys must therefore be set
 * before the first decryption.
 */
#include "parsers/sadl/decryption.h"

#include <memory>
#include <mutex>
#include <optional>

#include "ecc/montgomery.h"
#include "parsers/sadl/base64.h"

namespace NSZentrova::ZVSADLCore {
namespace {

constexpr std::size_t kHeaderSize = 6;
// 6 + 5 * 128 + 74 = 720 bytes.
constexpr std::size_t kPayloadSize = kHeaderSize + 5 * kLongBlock + kShortBlock;
constexpr int kVersions = 2;

struct RSA_PublicKey {
    MontgomeryContext modulus;
    BigUnsigned exponent;
};

struct KeyPair {
    RSA_PublicKey longBlocks;
    RSA_PublicKey shortBlock;
};

// A decryption keeps the pair that it began with, whatever is set meanwhile.
class KeyStore {
public:
    // Created on first use, which C++ guarantees to happen once even when several threads arrive
    // together.
    static KeyStore& Shared() {
        static KeyStore store;
        return store;
    }

    std::shared_ptr<const KeyPair> Get(int version) {
        const std::lock_guard lock(mutex_);
        // Versions count from 1, and the caller must already have checked the range.
        return pairs_[version - 1];
    }

    void Set(int version, std::shared_ptr<const KeyPair> pair) {
        const std::lock_guard lock(mutex_);
        pairs_[version - 1] = std::move(pair);
    }

private:
    std::mutex mutex_;
    std::array<std::shared_ptr<const KeyPair>, kVersions> pairs_;
};

// Takes one DER element of up to 255 bytes from the front and gives its content, which is empty when there is none.
std::span<const uint8_t> TakeElement(std::span<const uint8_t>& der, uint8_t tag) {
    constexpr uint8_t kOneLengthByte = 0x81;
    if (der.size() < 3 || der[0] != tag) return {};
    // The length is in the second byte, or in the third after 0x81: 30 81 89 gives start 3 and
    // length 137.
    const std::size_t start = der[1] == kOneLengthByte ? 3 : 2;
    const std::size_t length = der[start - 1];
    if (start + length > der.size()) return {};
    const std::span<const uint8_t> content = der.subspan(start, length);
    der = der.subspan(start + length);
    return content;
}

std::optional<RSA_PublicKey> load_rsa_public_key(std::string_view text, std::size_t size) {
    constexpr uint8_t kSequence = 0x30;
    constexpr uint8_t kInteger = 0x02;
    const std::vector<uint8_t> bytes = base64_decode(text);
    std::span<const uint8_t> der = bytes;
    std::span<const uint8_t> members = TakeElement(der, kSequence);
    // Each call moves members on, so the modulus has to be taken before the exponent.
    const BigUnsigned modulus = bytes_to_bigint(TakeElement(members, kInteger));
    const BigUnsigned exponent = bytes_to_bigint(TakeElement(members, kInteger));
    // Counted on the value and not on the element, since DER puts a zero byte before a modulus
    // whose top bit is set. 1024 bits give 128.
    const std::size_t modulusSize = (modulus.bitLength() + 7) / 8;
    // A missing element reads as zero and is refused here. Montgomery arithmetic needs an odd
    // modulus.
    if (modulusSize != size || !modulus.bit(0) || exponent.isZero()) return std::nullopt;
    return RSA_PublicKey{initMontgomeryContext(modulus), exponent};
}

std::optional<int> KeyVersionOf(std::span<const uint8_t> payload) {
    // The size comes first, so that the header bytes below are known to exist.
    if (payload.size() != kPayloadSize) return std::nullopt;
    const bool isLicence = payload[0] == 0x01 && (payload[2] == 0x09 || payload[2] == 0x02) && payload[3] == 0x45 &&
                           payload[4] == 0 && payload[5] == 0;
    if (isLicence && payload[1] == 0xE1) return 1;
    if (isLicence && payload[1] == 0x9B) return 2;
    return std::nullopt;
}

std::vector<uint8_t> rsa_exponentiate(std::span<const uint8_t> block, const RSA_PublicKey& key) {
    return bigint_to_bytes(montgomeryModexpCached(bytes_to_bigint(block), key.exponent, key.modulus), block.size());
}

}  // namespace

bool SetPublicKeys(int version, std::string_view key128, std::string_view key74) {
    if (version < 1 || version > kVersions) return false;
    // Stays null when both texts are empty, which clears the slot of that version.
    std::shared_ptr<const KeyPair> pair;
    if (!key128.empty() || !key74.empty()) {
        const auto longBlocks = load_rsa_public_key(key128, kLongBlock);
        const auto shortBlock = load_rsa_public_key(key74, kShortBlock);
        if (!longBlocks || !shortBlock) return false;
        pair = std::make_shared<KeyPair>(KeyPair{*longBlocks, *shortBlock});
    }
    KeyStore::Shared().Set(version, std::move(pair));
    return true;
}

std::vector<uint8_t> decrypt_data(std::span<const uint8_t> payload) {
    const std::optional<int> version = KeyVersionOf(payload);
    const std::shared_ptr<const KeyPair> keys = version ? KeyStore::Shared().Get(*version) : nullptr;
    if (!keys) return {};
    std::vector<uint8_t> plaintext;
    for (const std::size_t size : kBlockSizes) {
        // Each block decrypts to its own size, so the length of the plaintext so far is also the
        // offset of the next block after the header: 6, 134 and so on up to 646.
        const std::vector<uint8_t> block = rsa_exponentiate(payload.subspan(kHeaderSize + plaintext.size(), size),
                                                            size == kLongBlock ? keys->longBlocks : keys->shortBlock);
        plaintext.insert(plaintext.end(), block.begin(), block.end());
    }
    return plaintext;
}

BigUnsigned bytes_to_bigint(std::span<const uint8_t> bytes) {
    BigUnsigned value;
    for (const uint8_t byte : bytes) {
        value.bitShiftLeft(value, 8);
        value.bitOr(value, byte);
    }
    return value;
}

// Fills from the last byte back and leaves zeros in front: 0x1234 at size 4 gives 00 00 12 34. A
// value too wide for the size loses its high bytes.
std::vector<uint8_t> bigint_to_bytes(BigUnsigned value, std::size_t size) {
    std::vector<uint8_t> bytes(size);
    for (auto byte = bytes.rbegin(); byte != bytes.rend() && !value.isZero(); ++byte) {
        BigUnsigned low;
        low.bitAnd(value, 0xFF);
        *byte = low.toUnsignedInt();
        value /= 256;
    }
    return bytes;
}

}  // namespace NSZentrova::ZVSADLCore
