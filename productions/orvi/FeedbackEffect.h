#pragma once
// Image feedback: a scene draws into a square render target, then every frame the
// "feedback" program runs over that target in place, so the picture keeps flowing and
// smearing, driven by a feed texture, a noise picture and five tuning values. The feed
// can be an animated loop of 32 caustics pictures cross-faded into a second target.

#include <cstdint>
#include <string>

namespace democore {

class FeedbackEffect {
  public:
    static constexpr int kCausticsFrames = 32;

    // What is drawn next lands in the target.
    void beginCapture();
    void endCapture();
    // One pass of the feedback program over the target; t is the effect time in the
    // caller's unit. The pass draws into a scratch picture copied back into the target;
    // given a spare texture of the target's size (made by makeSquareTexture), it draws
    // into the spare instead and the two change places (the spare then holds the picture
    // the pass read), the same picture without the copy.
    void process(float t, uint32_t* spare = nullptr);
    // The target over the whole viewport.
    void drawResult();
    // Switches the caustics feed on or off (only a change of state does anything).
    void setCaustics(bool on);
    // Once per frame while the caustics feed is on: advances the feed and cross-fades
    // the current and the next picture into "feedbackflow".
    void updateFeed();
    // The bookkeeping half of updateFeed, without drawing.
    void advanceFeed();

    // "cau_" + the number in three digits + ".jpg".
    static std::string causticsName(int frame);

    bool active = false;
    float feedPhase = 0.0f;
    int feedFrame = 1;
    std::string currentFrameName = "flowtest.png";
    std::string nextFrameName = "flowtest.png";
    std::string feedTextureName = "flowtest.png";
    float feedBlend = 0.0f;
    std::string targetName = "feedback_0";
    float effectSpeed = 1.0f;
    float feedPower = 0.01f;
    float noisePower = 0.01f;
    float vorticity = 0.1f;
    float timeScale = 1.0f;
};

} // namespace democore
