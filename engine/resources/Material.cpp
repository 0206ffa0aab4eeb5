/*
 * Hands material and light settings to OpenGL's fixed-function lighting. Both methods change the
 * state of the current context, which stays changed for whatever is drawn next, and neither
 * switches lighting or a light on.
 */
#include "resources/Material.h"
#include "resources/Light.h"
#include "resources/RenderStatistics.h"

#include <GL/glew.h>

namespace democore {

// A property not chosen keeps the value GL already had, perhaps from the previous material.
void Material::apply(bool useDiffuse, bool useAmbient, bool useSpecular, bool useEmission,
                     bool useShininess) const {
    ++renderStatistics().materialsBound;
    auto colour = [](GLenum property, const Color4& c) {
        const GLfloat values[4] = {c.r, c.g, c.b, c.a};
        glMaterialfv(GL_FRONT_AND_BACK, property, values);
    };
    if (useDiffuse) colour(GL_DIFFUSE, diffuse);
    if (useAmbient) colour(GL_AMBIENT, ambient);
    if (useSpecular) colour(GL_SPECULAR, specular);
    if (useEmission) colour(GL_EMISSION, emission);
    if (useShininess) glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
}

void Light::apply(uint32_t light) const {
    glLightfv(light, GL_POSITION, position);
    glLightfv(light, GL_DIFFUSE, diffuse);
    glLightfv(light, GL_AMBIENT, ambient);
    glLightfv(light, GL_SPECULAR, specular);
    // GL turns this by the current model-view matrix too, and reads just the first three floats.
    glLightfv(light, GL_SPOT_DIRECTION, spotDirection);
    glLightf(light, GL_SPOT_EXPONENT, spotExponent);
    glLightf(light, GL_CONSTANT_ATTENUATION, constantAttenuation);
    glLightf(light, GL_LINEAR_ATTENUATION, linearAttenuation);
    glLightf(light, GL_QUADRATIC_ATTENUATION, quadraticAttenuation);
}

} // namespace democore
