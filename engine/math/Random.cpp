/*
 * Every draw takes its bits from one process-wide engine, so the seed and the order of calls fix
 * the results.
 */
#include "math/Random.h"

#include <cmath>
#include <random>

namespace democore {

namespace {
// std::mt19937 is the reference MT19937 (init_genrand seeding, standard tempering).
std::mt19937& generator() {
    // Starts from the library's default seed, so a run that never seeds repeats the same sequence.
    static std::mt19937 gen;
    return gen;
}
} // namespace

std::mt19937& randomEngine() {
    return generator();
}

void seedRandom(uint32_t value) {
    generator() = std::mt19937(value);
}

uint32_t randomUInt() {
    return static_cast<uint32_t>(generator()());
}

float randomUnit() {
    return static_cast<float>(static_cast<double>(randomUInt()) / 4294967296.0);
}

float randomFloat(float max) {
    return randomUnit() * max;
}

int32_t randomInt(int32_t n) {
    const uint32_t divisor = static_cast<uint32_t>(n);
    // A zero bound would divide by zero; the generator still advances.
    const uint32_t value = randomUInt();
    if (divisor == 0) return 0;
    // A negative n wraps to a large divisor (-1 becomes 4294967295), so the result can be
    // negative.
    return static_cast<int32_t>(value % divisor);
}

bool randomChance(float probability) {
    return randomUnit() < probability;
}

float randomRange(float a, float b) {
    return a + randomUnit() * (b - a);
}

float randomSigned(float x) {
    return randomUnit() * 2.0f * x - x;
}

Vector3 randomOnSphere(float r) {
    // Separate statements fix the order of the two draws; as arguments of one call their order
    // would be unspecified.
    const float u1 = randomUnit();
    const float u2 = randomUnit();
    const float theta = u2 * kPi * 2.0f;
    const float phi = u1 * kPi;
    return Vector3(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)) * r;
}

} // namespace democore
