/*
 * Builds the power and logarithm tables of the finite fields at compile time and ties each named
 * field to its tables and generator base. Binary fields step from one power to the next by
 * doubling, prime fields by multiplying by a primitive root.
 */
#include "ecc/galois_field.h"

#include <array>

namespace NSZentrova {
namespace {

// The powers are stored twice and followed by zeros, which the "logarithm" of zero points at. A product is then one
// look-up, with neither a remainder nor a test for zero.
template <int Size>
struct PowerTables {
    static constexpr int kOrder = Size - 1;
    std::array<uint16_t, 4 * kOrder + 1> exp{};
    std::array<uint16_t, Size> log{};

    template <typename NextPower>
    constexpr explicit PowerTables(NextPower next) {
        // The step must reach each non-zero element once before it returns to 1, or some
        // logarithms would stay unset.
        for (int power = 0, value = 1; power < kOrder; ++power, value = next(value)) {
            exp[power] = exp[power + kOrder] = static_cast<uint16_t>(value);
            log[value] = static_cast<uint16_t>(power);
        }
        // Added to any logarithm, this lands between 2 * kOrder and 4 * kOrder, among the zeros of
        // exp. Two non-zero elements add up to 2 * kOrder - 2 at most, within the two copies.
        log[0] = 2 * kOrder;
    }
};

// The polynomial clears the bit that doubling pushes out of range: with 0x11D, 128 becomes 256 ^
// 285 = 29.
template <int Size, int PrimitivePolynomial>
constexpr PowerTables<Size> kBinaryTables([](int a) { return 2 * a < Size ? 2 * a : (2 * a) ^ PrimitivePolynomial; });

template <int Prime, int PrimitiveRoot>
constexpr PowerTables<Prime> kPrimeTables([](int a) { return a * PrimitiveRoot % Prime; });

}  // namespace

constinit const GaloisField GaloisField::QR_CODE_FIELD_256(kBinaryTables<256, 0x11D>, 0);
constinit const GaloisField GaloisField::DATA_MATRIX_FIELD_256(kBinaryTables<256, 0x12D>, 1);
constinit const GaloisField GaloisField::AZTEC_PARAM(kBinaryTables<16, 0x13>, 1);
constinit const GaloisField GaloisField::AZTEC_DATA_6(kBinaryTables<64, 0x43>, 1);
constinit const GaloisField& GaloisField::AZTEC_DATA_8 = DATA_MATRIX_FIELD_256;
constinit const GaloisField GaloisField::AZTEC_DATA_10(kBinaryTables<1024, 0x409>, 1);
constinit const GaloisField GaloisField::AZTEC_DATA_12(kBinaryTables<4096, 0x1069>, 1);
constinit const GaloisField& GaloisField::MAXICODE_FIELD_64 = AZTEC_DATA_6;
constinit const GaloisField& GaloisField::AUSTRALIAN_POST_FIELD_64 = AZTEC_DATA_6;
constinit const GaloisField GaloisField::PDF417_FIELD_929(kPrimeTables<929, 3>, 1);
constinit const GaloisField GaloisField::DOTCODE_FIELD_113(kPrimeTables<113, 3>, 1);

}  // namespace NSZentrova
