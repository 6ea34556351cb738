#pragma once

#include <cstdint>
#include <limits>

// Layout and surface arithmetic is done in 64 bits and brought back to 32 bits
// here, wherever a value is stored or passed on: extreme sizes stick at the
// limits instead of wrapping.
constexpr std::int32_t SaturateInt32(std::int64_t Value) {
  if (Value > std::numeric_limits<std::int32_t>::max()) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (Value < std::numeric_limits<std::int32_t>::min()) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(Value);
}
