#pragma once
// Perspective projection that follows the window size.

namespace democore {

class Projection {
public:
    Projection(float fieldOfView = 45.0f, float nearPlane = 0.1f, float farPlane = 1000.0f, int width = 1024,
               int height = 768);

    // First set-up once the GL context exists: viewport, perspective, fixed GL state.
    bool init(int width, int height);
    // Projection = the perspective of fov, width / height, near, far (platform/GLMatrix.h);
    // model-view = identity.
    void apply();
    // Stores the size (height never below 1), sets the viewport and applies.
    void resize(int width, int height);
    float aspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
    void setFieldOfView(float degrees);
    void setPerspective(float fieldOfView, float nearPlane, float farPlane);

    int width() const { return width_; }
    int height() const { return height_; }
    float fieldOfView() const { return fieldOfView_; }
    float nearPlane() const { return nearPlane_; }
    float farPlane() const { return farPlane_; }

private:
    float nearPlane_;
    float farPlane_;
    float fieldOfView_;
    int width_;
    int height_;
};

} // namespace democore
