// The row address patterns (RAPs) and the sizes of MicroPDF417 (ISO/IEC 24728) and of CC-A (ISO/IEC 24723).
#pragma once

#include <array>
#include <cstdint>

namespace NSZentrova::pdf417 {

inline constexpr int kRapCount = 52;
inline constexpr int kRapModules = 10;

// One hexadecimal digit per element (bar, space, ...), its width in modules. Each row of a symbol has the patterns that
// follow those of the row above, the first following the last.
inline constexpr std::array<uint32_t, kRapCount> kSideRaps{
    0x221311, 0x311311, 0x312211, 0x222211, 0x213211, 0x214111, 0x223111, 0x313111, 0x322111, 0x412111, 0x421111,
    0x331111, 0x241111, 0x232111, 0x231211, 0x321211, 0x411211, 0x411121, 0x411112, 0x321112, 0x312112, 0x311212,
    0x311221, 0x311131, 0x311122, 0x311113, 0x221113, 0x221122, 0x221131, 0x221221, 0x222121, 0x312121, 0x321121,
    0x231121, 0x231112, 0x222112, 0x213112, 0x212212, 0x212221, 0x212131, 0x212122, 0x212113, 0x211213, 0x211123,
    0x211132, 0x211141, 0x211231, 0x211222, 0x211312, 0x211321, 0x211411, 0x212311,
};
inline constexpr std::array<uint32_t, kRapCount> kCentreRaps{
    0x112231, 0x121231, 0x122131, 0x131131, 0x131221, 0x132121, 0x141121, 0x141211, 0x142111, 0x133111, 0x132211,
    0x131311, 0x122311, 0x123211, 0x124111, 0x115111, 0x114211, 0x114121, 0x123121, 0x123112, 0x122212, 0x122221,
    0x121321, 0x121411, 0x112411, 0x113311, 0x113221, 0x113212, 0x113122, 0x122122, 0x131122, 0x131113, 0x122113,
    0x113113, 0x112213, 0x112222, 0x112312, 0x112321, 0x111421, 0x111331, 0x111322, 0x111232, 0x111223, 0x111133,
    0x111124, 0x111214, 0x112114, 0x121114, 0x121123, 0x121132, 0x112132, 0x112141,
};

struct MicroVersion {
    int columns;
    int rows;
    int checkCount;
    int leftRap;    // of the first row, from 1
    int rapOffset;  // from one pattern of a row to the next
    bool isCompositeA = false;

    constexpr bool HasCentreRap() const { return columns > 2; }
    // The centre pattern has two data columns to its right.
    constexpr bool IsAfterCentreRap(int column) const { return HasCentreRap() && column >= columns - 2; }
};

inline constexpr std::array<MicroVersion, 51> ZVPDFMICRO_VERSION_TABLE{{
    {1, 11, 7, 1, 8},         {1, 14, 7, 8, 0},        {1, 17, 7, 36, 0},       {1, 20, 8, 19, 0},
    {1, 24, 8, 9, 8},         {1, 28, 8, 25, 8},       {2, 8, 8, 1, 0},         {2, 11, 9, 1, 8},
    {2, 14, 9, 8, 0},         {2, 17, 10, 36, 0},      {2, 20, 11, 19, 0},      {2, 23, 13, 9, 8},
    {2, 26, 15, 27, 8},       {3, 6, 12, 1, 0},        {3, 8, 14, 7, 0},        {3, 10, 16, 15, 0},
    {3, 12, 18, 25, 0},       {3, 15, 21, 37, 0},      {3, 20, 26, 1, 16},      {3, 26, 32, 1, 8},
    {3, 32, 38, 21, 8},       {3, 38, 44, 15, 16},     {3, 44, 50, 1, 24},      {4, 4, 8, 47, 24},
    {4, 6, 12, 1, 0},         {4, 8, 14, 7, 0},        {4, 10, 16, 15, 0},      {4, 12, 18, 25, 0},
    {4, 15, 21, 37, 0},       {4, 20, 26, 1, 16},      {4, 26, 32, 1, 8},       {4, 32, 38, 21, 8},
    {4, 38, 44, 15, 16},      {4, 44, 50, 1, 24},      {2, 5, 4, 39, 32, true}, {2, 6, 4, 1, 32, true},
    {2, 7, 5, 32, 32, true},  {2, 8, 5, 8, 32, true},  {2, 9, 6, 14, 32, true}, {2, 10, 6, 43, 32, true},
    {2, 12, 7, 20, 32, true}, {3, 4, 4, 11, 32, true}, {3, 5, 5, 1, 32, true},  {3, 6, 6, 5, 32, true},
    {3, 7, 7, 15, 32, true},  {3, 8, 7, 21, 32, true}, {4, 3, 4, 40, 32, true}, {4, 4, 5, 43, 32, true},
    {4, 5, 6, 46, 32, true},  {4, 6, 7, 34, 32, true}, {4, 7, 8, 29, 32, true},
}};

}  // namespace NSZentrova::pdf417
