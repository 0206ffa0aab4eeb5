#pragma once
// The greeting intro: photographs and a rain of hearts (or bacon) over a plasma
// background, a title, a band of scrolling greetings and a fade to black. Tuning values
// come from the parameter namespace "orvi", timing from the script's events.

#include "base/Scene.h"
#include "IntroLayers.h"
#include "math/Vector3.h"

#include <array>
#include <string>
#include <vector>

namespace democore {

// The photographs in the order they are shown; every init shuffles them from the
// numbered order with the scene's generator, so every run shows the same order.
inline constexpr int kPhotoCount = 61;
std::array<std::string, kPhotoCount>& photoNames();
// "001.jpg" ... "061.jpg" in order (tests).
void resetIntroStateForTests();

// Where and how opaque the title is at an event progress x.
struct TitlePlacement {
    bool visible = false; // drawn only once x is above 0.0001
    float alpha = 0.0f;   // sin(x * pi): in, fully opaque mid-event, out
    float z = 0.0f;       // approaches from -4 to -3
};
TitlePlacement titlePlacement(float x);

class Orvi : public Scene {
  public:
    Orvi() = default;

    void init() override;
    void reset() override {}
    void update() override;
    void draw() override;
    std::unique_ptr<SceneState> saveState() const override;
    void restoreState(const SceneState& state) override;

    void applyCamera() const;
    std::string nextPhotoName();
    void updatePhotos();
    void updateParticles();
    void drawPlasma();
    void drawTitle();
    void drawScroller();
    // Camera 10 units in front of the scroll point, looking at it with y up.
    void followScrollPosition();
    // The camera and scroll point at the frame's time (between the last two steps).
    void followShownScrollPosition();
    Vector3 shownScrollPosition() const { return between(previousScrollPosition, scrollPosition); }

    Vector3 scrollPosition;
    Vector3 cameraEye{0.0f, 0.0f, 10.0f};
    Vector3 cameraTarget;
    Vector3 cameraUp{0.0f, 1.0f, 0.0f};
    float photoTimer = 0.0f;
    float particleTimer = 0.0f;
    int photoIndex = 0;
    std::vector<Photo> photos;
    std::vector<Particle> particles;
    // Before the last step.
    Vector3 previousScrollPosition;
    // Opacity of the scroller's band and text (advanceBandFade per step).
    float bandFade = 0.0f;
    float previousBandFade = 0.0f;

    // Everything the steps change, as saveState copies it.
    struct Stepped {
        Vector3 scrollPosition, previousScrollPosition;
        float photoTimer, particleTimer, bandFade, previousBandFade;
        int photoIndex;
        std::vector<Photo> photos;
        std::vector<Particle> particles;
    };
};

} // namespace democore
