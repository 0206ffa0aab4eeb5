#include "gui/LabelLayout.h"

namespace demogui {

const LabelBox* LabelLayout::firstInTheWay(const LabelBox& box) const {
    const LabelBox padded{box.x - gap_, box.y, box.width + 2.0f * gap_, box.height};
    for (const LabelBox& other : placed_)
        if (padded.intersects(other)) return &other;
    for (const LabelBox& area : keptOut_)
        if (box.intersects(area)) return &area;
    return nullptr;
}

bool LabelLayout::crossesKeptOut(float top, float height) const {
    for (const LabelBox& area : keptOut_)
        if (top < area.bottom() && area.y < top + height) return true;
    return false;
}

LabelBox LabelLayout::place(float x, float width, float height, const std::vector<float>& rows) {
    for (float top : rows) {
        const LabelBox box{x, top, width, height};
        if (firstInTheWay(box) == nullptr) {
            placed_.push_back(box);
            return box;
        }
    }
    // Every row is taken at x: along the first row clear of the kept-out areas, each step
    // right of what was in the way (so the label only ever moves right, and stops).
    float top = rows.empty() ? 0.0f : rows.front();
    for (float row : rows) {
        if (!crossesKeptOut(row, height)) {
            top = row;
            break;
        }
    }
    LabelBox box{x, top, width, height};
    for (const LabelBox* in = firstInTheWay(box); in != nullptr; in = firstInTheWay(box)) {
        const float next = in->right() + gap_;
        if (!(next > box.x)) break; // a kept-out area across the row: nowhere further to go
        box.x = next;
    }
    placed_.push_back(box);
    return box;
}

} // namespace demogui
