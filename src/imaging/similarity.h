// How alike two grey profiles are.
#pragma once

#include <cstdint>
#include <span>

namespace NSZentrova {

// 100 x (1 - structural similarity) of two profiles of the same length, which is not 0: 0 when they are identical,
// about 100 when they are unrelated.
float ZV_calculateSSIM(std::span<const uint8_t> a, std::span<const uint8_t> b);

}  // namespace NSZentrova
