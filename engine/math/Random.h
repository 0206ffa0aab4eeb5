#pragma once
// The process-wide random generator (32-bit Mersenne Twister) and the draws built on it.

#include "math/MathConstants.h"
#include "math/Vector3.h"

#include <cstdint>
#include <random>

namespace democore {

// The generator itself: its whole state can be copied, kept and put back (the demo
// gives every scene its own, swapped in while the scene steps).
std::mt19937& randomEngine();
void seedRandom(uint32_t value);
uint32_t randomUInt();
// randomUInt() / 2^32 rounded to float: 0 to 1, and the rounding can give exactly 1.
float randomUnit();
float randomFloat(float max);
// randomUInt() modulo n, taking n as unsigned; 0 when n is 0.
int32_t randomInt(int32_t n);
bool randomChance(float probability);
float randomRange(float a, float b);
// Between -x and x.
float randomSigned(float x);
// A point at distance r from the origin (not uniform over the sphere).
Vector3 randomOnSphere(float r);

} // namespace democore
