#pragma once
// A fixed-function light's settings, applied to one of the GL lights.

#include <cstdint>

namespace democore {

struct Light {
    float position[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    float spotDirection[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float ambient[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float constantAttenuation = 1.0f;
    float linearAttenuation = 0.0f;
    float quadraticAttenuation = 0.0f;
    float spotExponent = 0.0f;

    // Sets every value of `light` (GL_LIGHT0 + i); the position goes through the
    // current model-view matrix, as GL does.
    void apply(uint32_t light) const;
};

} // namespace democore
