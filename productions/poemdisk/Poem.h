#pragma once
// A poem of the poetry disk: its title, text file and lines, and the view that sets its
// words in 3D space with their per-word looks, scrolls and glides in and out.

#include "math/Color3.h"
#include "math/Vector3.h"

#include <map>
#include <string>
#include <vector>

namespace democore {
class Font;
}

namespace poemdisk {

class Poem;

// The look of every occurrence of one exact word.
struct WordStyle {
    float z = 0.0f;
    float alpha = 1.0f;
    democore::Color3 colour{1.0f, 1.0f, 1.0f};

    bool operator==(const WordStyle&) const = default;
};

enum class WordAttribute { Z, Alpha };

// One glyph of the poem as drawn: corners in world units (x0, y0 the top left), depth,
// texture coordinates and colour with opacity.
struct GlyphQuad {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float z = 0.0f;
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

class PoemView {
  public:
    // World units per font pixel, the line spacing and where each line starts.
    static constexpr float kTextScale = 0.01f;
    static constexpr float kLineSpacing = 1.1f;
    static constexpr float kLineStartX = -3.5f;
    // How far away a poem starts as it glides in (and ends as it glides out).
    static constexpr float kGlideDepth = 4.0f;
    static constexpr democore::Vector3 kBaseEye{0.0f, -2.0f, 10.0f};
    static constexpr democore::Vector3 kBaseCentre{0.0f, -1.5f, 0.0f};

    explicit PoemView(Poem* poem) : poem_(poem) {}

    // Styles are keyed by the exact word (case and punctuation included). A word's
    // style starts from the defaults; each call changes only the attribute it names,
    // so several script lines for one word add up.
    void setWordStyle(const std::string& word, WordAttribute attribute, float value);
    void setWordStyle(const std::string& word, const democore::Color3& colour);

    // The style of the word, or the defaults when it has none.
    WordStyle wordStyle(const std::string& word) const;
    const std::map<std::string, WordStyle>& styles() const { return styles_; }
    Poem* poem() const { return poem_; }

    // Moves the scroll target by delta from where the text is now, kept between the
    // last line (-0.25 per line) and the top (0).
    void scrollBy(float delta);
    // Glides the poem in from further away, or out, over 100 steps.
    void startFadeIn();
    void startFadeOut();
    // One 10 ms step: stores the text opacity, eases the scroll and moves the camera.
    // The camera is kept as it was before too, for drawing between the two.
    void update(int32_t stateTime, float alpha);

    // The glyphs of the poem's lines laid out with the font's glyphs (unscaled) and the
    // word styles, at the text opacity alpha (the last step's by default). Bytes without
    // a glyph are skipped; a font without a blank glyph puts the words of a line side by
    // side.
    std::vector<GlyphQuad> layout(const democore::Font& font) const { return layout(font, alpha_); }
    std::vector<GlyphQuad> layout(const democore::Font& font, float alpha) const;
    // Draws the poem with the debug font in the demo's perspective, and the scroll bar,
    // at the text opacity alpha, seen from between the camera before the last step and
    // after it: stepFraction 0 is the one before, 1 the one after. Without arguments: the
    // camera after the last step and the opacity it stored.
    void draw(float stepFraction, float alpha) const;
    void draw() const { draw(1.0f, alpha_); }

    // The camera between where it was before the last step and after it
    // (previous + (current - previous) * stepFraction).
    democore::Vector3 eyeAt(float stepFraction) const;
    democore::Vector3 centreAt(float stepFraction) const;

    float scroll() const { return scroll_; }
    float scrollTarget() const { return scrollTarget_; }
    float scrollFraction() const { return scrollFraction_; }
    bool fadingIn() const { return fadingIn_; }
    bool fadingOut() const { return fadingOut_; }
    float fadeProgress() const { return fadeProgress_; }
    float alpha() const { return alpha_; }
    const democore::Vector3& eye() const { return eye_; }
    const democore::Vector3& centre() const { return centre_; }
    const democore::Vector3& up() const { return up_; }

  private:
    float scrollLimit() const;

    Poem* poem_;
    std::map<std::string, WordStyle> styles_;
    float scroll_ = 0.0f;
    float scrollTarget_ = 0.0f;
    float scrollFraction_ = 0.0f;
    bool fadingIn_ = false;
    bool fadingOut_ = false;
    float fadeProgress_ = 0.0f;
    float alpha_ = 0.0f;
    democore::Vector3 eye_ = kBaseEye;
    democore::Vector3 centre_ = kBaseCentre;
    democore::Vector3 up_{0.0f, 1.0f, 0.0f};
    // The camera before the last step.
    democore::Vector3 previousEye_ = kBaseEye;
    democore::Vector3 previousCentre_ = kBaseCentre;
};

class Poem {
  public:
    Poem() : view_(this) {}
    Poem(const Poem&) = delete;
    Poem& operator=(const Poem&) = delete;

    // Reads data/poems/<filename> into the lines, keeping their case; logs
    // "reading text " + path. A file that cannot be read leaves no lines.
    bool readText();

    std::string title;
    std::string filename;
    std::vector<std::string> lines;

    PoemView& view() { return view_; }
    const PoemView& view() const { return view_; }

  private:
    PoemView view_;
};

} // namespace poemdisk
