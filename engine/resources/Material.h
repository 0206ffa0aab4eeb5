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
    // Sets the chosen properties of the front and back material and counts one bound
    // material.
    void apply(bool useDiffuse, bool useAmbient, bool useSpecular, bool useEmission, bool useShininess) const;
    bool operator==(const Material&) const = default;
};

} // namespace democore
