#pragma once
// Places text labels so that none covers another: each label asks for a left edge and a
// few rows (top edges) to choose from, takes the first row where it meets nothing placed
// before it, and where every row is taken is moved right along its first row past whatever
// is in the way. Areas kept out (a waveform band) are never entered by a row's label.
// Pure geometry in screen pixels: the windows measure their texts and draw the results.

#include <vector>

namespace demogui {

// A rectangle of the screen, origin top left, y downwards.
struct LabelBox {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    float right() const { return x + width; }
    float bottom() const { return y + height; }
    // True when the two share area; boxes that only touch do not intersect.
    bool intersects(const LabelBox& other) const {
        return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
    }
};

class LabelLayout {
  public:
    // `gap`: the least horizontal distance between two labels of a row.
    explicit LabelLayout(float gap = 4.0f) : gap_(gap) {}

    // An area no label enters.
    void keepOut(const LabelBox& area) { keptOut_.push_back(area); }
    // Places a width × height label whose left edge asks to be at x, on the first of `rows`
    // where it meets no label placed before (with the gap to either side) and no area kept
    // out. Where none is free it goes on the first row no kept-out area crosses, moved right
    // until it meets nothing. Returns where it went.
    LabelBox place(float x, float width, float height, const std::vector<float>& rows);
    const std::vector<LabelBox>& placed() const { return placed_; }

  private:
    // What the box at its place would meet, null when nothing.
    const LabelBox* firstInTheWay(const LabelBox& box) const;
    bool crossesKeptOut(float top, float height) const;

    float gap_;
    std::vector<LabelBox> keptOut_;
    std::vector<LabelBox> placed_;
};

} // namespace demogui
