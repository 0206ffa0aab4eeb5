// The poetry disk's screens: white texts of the debug font in window pixels, faded by
// the screen's opacity, and the poem view.

#include "core/DemoSystem.h"
#include "PoetryDisk.h"
#include "resources/FontManager.h"

#include <GL/glew.h>

namespace poemdisk {

namespace {
constexpr uint8_t kTextFlags = democore::AlignLeft | democore::AlignTop;
constexpr float kListX = 100.0f;
constexpr float kListY = 200.0f;

democore::Font* screenFont() {
    return democore::FontManager::instance().getFont("debugfont");
}

void beginTexts(float opacity) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, opacity);
}
} // namespace

void PoetryDisk::drawTexts(const std::vector<ScreenText>& texts, float scale) const {
    democore::Font* font = screenFont();
    if (!font) return;
    font->setScale(scale);
    beginTexts(opacity());
    for (const ScreenText& t : texts)
        font->drawText(t.x, t.y, t.text, 1.0f, kTextFlags);
    glDisable(GL_BLEND);
}

void PoetryDisk::drawList() const {
    democore::Font* font = screenFont();
    if (!font) return;
    font->setScale(1.0f);
    beginTexts(opacity());
    float y = kListY;
    for (const std::string& line : listLines()) {
        font->drawText(kListX, y, line, 1.0f, kTextFlags);
        y += font->getHeight();
    }
    glDisable(GL_BLEND);
}

void PoetryDisk::draw() {
    switch (state_) {
    case Title:
        drawTexts(titleTexts(), 2.0f);
        break;
    case List:
        drawList();
        break;
    case PoemScreen:
        // No poem (an index past the reloaded script's poems): an empty screen. The
        // camera is drawn between its last two steps, the opacity is the frame's own.
        if (currentPoem_) currentPoem_->view().draw(stepFraction_, opacity());
        break;
    case Credits:
        drawTexts(creditTexts(), 1.0f);
        break;
    default:
        break;
    }
}

} // namespace poemdisk
