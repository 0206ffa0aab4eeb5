/*
 * Copies the window's mouse, wheel, button and key state into one shared snapshot, which the
 * GUIInput accessors read. Each update first moves the old mouse and wheel values aside, so that
 * movement can be read as a difference. Button edges come from comparing old and new states, so a
 * second update in a frame would replace the first one's edges.
 */
#include "gui/GUIInput.h"

#include "core/DemoSystem.h"
#include "platform/KeyCodes.h"

#include <array>

namespace demogui {

namespace {

GUIInputState snapshot;

// The size must match the fill: 26 letters, 10 digits, 2, then 8, 2 and 6 more keys make 54. A
// spare slot would stay 0 and be scanned as a key.
constexpr std::array<int, 54> keyScanOrder = [] {
    std::array<int, 54> keys{};
    size_t n = 0;
    for (int k = 'A'; k <= 'Z'; ++k)
        keys[n++] = k;
    for (int k = '0'; k <= '9'; ++k)
        keys[n++] = k;
    keys[n++] = democore::vk::Back;
    keys[n++] = democore::vk::Return;
    for (int k = democore::vk::PageUp; k <= democore::vk::Down; ++k)
        keys[n++] = k;
    keys[n++] = democore::vk::Insert;
    keys[n++] = democore::vk::Delete;
    // Escape ends a field's editing; the rest type the punctuation names may hold.
    keys[n++] = democore::vk::Escape;
    keys[n++] = democore::vk::OemPeriod;
    keys[n++] = democore::vk::Decimal;
    keys[n++] = democore::vk::OemMinus;
    keys[n++] = democore::vk::Subtract;
    keys[n++] = democore::vk::Space;
    return keys;
}();

} // namespace

GUIInputState& GUIInput::s() {
    return snapshot;
}

const int* GUIInput::scanKeys(int& count) {
    count = static_cast<int>(keyScanOrder.size());
    return keyScanOrder.data();
}

void updateGUIInput() {
    democore::GLWindow& window = democore::DemoSystem::instance().window();
    GUIInputState& in = snapshot;
    in.prevMouseX = in.mouseX;
    in.prevMouseY = in.mouseY;
    in.prevWheel = in.wheel;
    in.mouseX = window.mouseX();
    in.mouseY = window.mouseY();
    in.wheel = window.wheel();

    const bool left = window.leftButton();
    const bool right = window.rightButton();
    // Edges need the previous snapshot's leftDown and rightDown, so those are overwritten only
    // afterwards.
    in.leftPressed = !in.leftDown && left;
    in.rightPressed = !in.rightDown && right;
    in.leftReleased = in.leftDown && !left;
    in.rightReleased = in.rightDown && !right;
    in.leftDown = left;
    in.rightDown = right;

    in.screenHeight = window.height();

    in.keyTyped = false;
    in.key = 0;
    // There is no early exit: with A and Enter pressed in one frame, Enter comes later and wins.
    for (int key : keyScanOrder) {
        if (window.wasKeyPressed(key)) {
            in.keyTyped = true;
            in.key = key;
        }
    }
    if (in.keyTyped) {
        const unsigned modifiers = window.pressModifiers(in.key);
        in.shift = (modifiers & democore::ModShift) != 0;
        in.ctrl = (modifiers & democore::ModControl) != 0;
    } else {
        in.shift = window.isKeyDown(democore::vk::Shift);
        in.ctrl = window.isKeyDown(democore::vk::Control);
    }
}

} // namespace demogui
