// Recovers the record of a South African driving licence, which its issuer has put through raw RSA with a private key.
// The public keys are not part of the library: see docs/south-african-licences.md. Safe to use from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ecc/big_integer.h"

namespace NSZentrova::ZVSADLCore {

inline constexpr std::size_t kLongBlock = 128;
inline constexpr std::size_t kShortBlock = 74;
inline constexpr std::array kBlockSizes{kLongBlock, kLongBlock, kLongBlock, kLongBlock, kLongBlock, kShortBlock};

// Sets the keys of version 1 or 2 for the whole process, or removes them when both texts are empty. Each text is a
// PKCS #1 RSAPublicKey in the base64 of base64.h. Returns false, and changes nothing, for anything else.
bool SetPublicKeys(int version, std::string_view key128, std::string_view key74);

// The plaintexts of all blocks, each at its full width. Empty when the payload is no licence or its keys are not set.
std::vector<uint8_t> decrypt_data(std::span<const uint8_t> payload);

// Big-endian.
BigUnsigned bytes_to_bigint(std::span<const uint8_t> bytes);
std::vector<uint8_t> bigint_to_bytes(BigUnsigned value, std::size_t size);

}  // namespace NSZentrova::ZVSADLCore
