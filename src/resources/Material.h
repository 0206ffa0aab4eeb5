#pragma once
// Fixed-function lighting material: four RGBA colours and a shininess.

#include "math/Color4.h"

namespace democore {

struct Material {
    Color4 diffuse{1.0f, 1.0f, 1.0f, 1.0f};
    Color4 ambient{1.0f, 1.0f, 1.0f, 1.0f};
    Color4 specular{0.0f, 0.0f, 0.0f, 1.0f};
    Color4 emission{0.0f, 0.0f, 0.0f, 1.0f};
    float shininess = 1.0f;

    void setDefaults() { *this = Material{}; }
    bool operator==(const Material&) const = default;
};

} // namespace democore
