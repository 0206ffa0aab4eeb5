#pragma once
// The engine's own single-precision angles. Not the closest float to pi: the values
// below are what every effect was tuned with.

namespace democore {

inline constexpr float kPi = 3.141592f;
inline constexpr float kTwoPi = 6.283184f;

} // namespace democore
