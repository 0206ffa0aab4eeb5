/*
 * Keeps a poem's text and turns it into positioned glyph quads, seen by a camera that scrolls and
 * glides. Text is read into lines first, and layout then splits each line into words and looks up
 * the style stored for each word. Scrolling and fading requests only set targets and flags; the
 * step function turns these into camera positions, so the quads themselves stay put while the view
 * moves. Each step also keeps the camera's former position, from which the drawn view is
 * interpolated.
 */
#include "Poem.h"

#include "base/FileHelpers.h"
#include "base/Log.h"
#include "math/MathConstants.h"
#include "resources/Font.h"

#include <algorithm>
#include <cmath>

namespace poemdisk {

void PoemView::setWordStyle(const std::string& word, WordAttribute attribute, float value) {
    // Indexing creates a default style on first use, so an attribute set later leaves the earlier
    // ones intact.
    WordStyle& style = styles_[word];
    if (attribute == WordAttribute::Z)
        style.z = value;
    else
        style.alpha = value;
}

void PoemView::setWordStyle(const std::string& word, const democore::Color3& colour) {
    styles_[word].colour = colour;
}

WordStyle PoemView::wordStyle(const std::string& word) const {
    // Looked up with find, so asking about an unstyled word adds no entry to the map.
    auto it = styles_.find(word);
    return it == styles_.end() ? WordStyle{} : it->second;
}

float PoemView::scrollLimit() const {
    const size_t lines = poem_ ? poem_->lines.size() : 0;
    return -0.25f * static_cast<float>(lines);
}

void PoemView::scrollBy(float delta) {
    const float limit = scrollLimit();
    // Measured from the eased position, not the old target, so two calls between steps do not add
    // up. The limit is never above 0, which keeps the clamp bounds in order.
    scrollTarget_ = std::clamp(scroll_ + delta, limit, 0.0f);
    // Taken from the target, so it runs ahead of the eased text: 8 lines give a limit of -2, and a
    // target of -0.5 gives 0.25. The test avoids dividing by zero for a poem without lines.
    scrollFraction_ = limit < 0.0f ? std::fabs(scrollTarget_ / limit) : 0.0f;
}

void PoemView::startFadeIn() {
    // A repeated request leaves a running glide alone; the opposite glide is cancelled and
    // progress restarts at 0.
    if (fadingIn_) return;
    fadingIn_ = true;
    fadingOut_ = false;
    fadeProgress_ = 0.0f;
}

void PoemView::startFadeOut() {
    if (fadingOut_) return;
    fadingOut_ = true;
    fadingIn_ = false;
    fadeProgress_ = 0.0f;
}

void PoemView::update(int32_t /*stateTime*/, float alpha) {
    // Must be saved before the camera moves below, or eyeAt and centreAt would have nothing to
    // interpolate.
    previousEye_ = eye_;
    previousCentre_ = centre_;
    alpha_ = alpha;
    // Covers a twentieth of the remaining distance per step: from 0 towards -1 it goes to -0.05,
    // then -0.0975.
    scroll_ = 0.95f * scroll_ + 0.05f * scrollTarget_;
    float depth = 0.0f;
    if (fadingIn_) {
        fadeProgress_ += 0.01f;
        // The sine makes the glide fast at first and slow at its end: depth falls from 4 to about
        // 1.17 at half progress, then to 0.
        depth = kGlideDepth - kGlideDepth * std::sin(fadeProgress_ * democore::kPi / 2.0f);
        if (fadeProgress_ > 1.0f) fadingIn_ = false;
    } else if (fadingOut_) {
        fadeProgress_ += 0.01f;
        depth = kGlideDepth * std::sin(fadeProgress_ * democore::kPi / 2.0f);
        if (fadeProgress_ > 1.0f) fadingOut_ = false;
    }
    // Eye and centre get the same offset, so the viewing direction stays constant. A negative
    // scroll lowers both, bringing later lines into view.
    eye_ = kBaseEye + democore::Vector3(0.0f, scroll_, depth);
    centre_ = kBaseCentre + democore::Vector3(0.0f, scroll_, depth);
    up_ = democore::Vector3(0.0f, 1.0f, 0.0f);
}

democore::Vector3 PoemView::eyeAt(float stepFraction) const {
    return previousEye_ + (eye_ - previousEye_) * stepFraction;
}

democore::Vector3 PoemView::centreAt(float stepFraction) const {
    return previousCentre_ + (centre_ - previousCentre_) * stepFraction;
}

std::vector<GlyphQuad> PoemView::layout(const democore::Font& font, float alpha) const {
    std::vector<GlyphQuad> quads;
    if (!poem_) return quads;
    // Lines advance by the font's height at scale 1, whatever scale a screen left it at.
    const float advance = kLineSpacing * static_cast<float>(font.base()) * kTextScale;
    const democore::Glyph* blank = font.glyphFor(' ');
    const float blankAdvance = blank ? static_cast<float>(blank->xadvance) * kTextScale : 0.0f;
    std::vector<std::string> words;
    for (size_t k = 0; k < poem_->lines.size(); ++k) {
        const float y = -static_cast<float>(k) * advance;
        float x = kLineStartX;
        words.clear();
        democore::splitWords(poem_->lines[k], words);
        for (const std::string& word : words) {
            const WordStyle style = wordStyle(word);
            const float a = alpha * style.alpha;
            // The loop has no increment of its own: nextCodePoint moves i past the bytes it reads,
            // so a skipped character still makes progress.
            for (size_t i = 0; i < word.size();) {
                const democore::Glyph* g = font.glyphFor(democore::nextCodePoint(word, i));
                if (!g) continue;
                GlyphQuad q;
                q.x0 = x + static_cast<float>(g->xoffset) * kTextScale;
                // World y points up while the font's offsets run downwards, hence the subtraction.
                q.y0 = y - static_cast<float>(g->yoffset) * kTextScale;
                q.x1 = x + static_cast<float>(g->xoffset + g->width) * kTextScale;
                q.y1 = y - static_cast<float>(g->yoffset + g->height) * kTextScale;
                q.z = style.z;
                q.u0 = g->u0;
                q.v0 = g->v0;
                q.u1 = g->u1;
                q.v1 = g->v1;
                q.r = style.colour.r;
                q.g = style.colour.g;
                q.b = style.colour.b;
                q.a = a;
                quads.push_back(q);
                x += static_cast<float>(g->xadvance) * kTextScale;
            }
            x += blankAdvance;
        }
    }
    return quads;
}

bool Poem::readText() {
    const std::string path = "data/poems/" + filename;
    democore::logMessage("reading text " + path);
    lines.clear();
    if (!democore::readLines(path, lines, false)) return false;
    // Kept as read, but a file that shows nothing or is no text at all is named.
    const auto isControl = [](unsigned char c) { return (c < 0x20 && c != '\t' && c != '\r') || c == 0x7f; };
    bool blank = true;
    int controlLines = 0;
    for (const std::string& line : lines) {
        if (line.find_first_not_of(" \t\r") != std::string::npos) blank = false;
        if (std::any_of(line.begin(), line.end(), [&](char c) { return isControl(static_cast<unsigned char>(c)); }))
            ++controlLines;
    }
    if (blank)
        democore::logMessage("poem text " + path + " is empty");
    else if (controlLines > 0)
        democore::logMessage("poem text " + path + " holds bytes that are not text on " +
                             std::to_string(controlLines) + " line" + (controlLines == 1 ? "" : "s"));
    return true;
}

} // namespace poemdisk
