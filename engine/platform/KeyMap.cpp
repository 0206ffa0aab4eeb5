/*
 * Translates key codes both ways, from SDL to Windows virtual-key codes and from one of those back
 * to the SDL keys that give it. Both directions share the table of named keys and the keypad list,
 * and use arithmetic for letters, digits and F-keys. A new named key therefore needs only a table
 * row, while a new range must be added to both functions.
 */
#include "platform/KeyMap.h"

#include "platform/KeyCodes.h"

#include <SDL.h>

namespace democore {

namespace {

// Several sdl values may share one vk, as the two Shifts do, but an sdl value should appear only
// once, because the lookup from SDL stops at its first match.
struct KeyPair {
    SDL_Keycode sdl;
    int vk;
};

// Named keys; letters, digits, F-keys and keypad digits are ranges handled in code.
// Punctuation follows the Windows US layout (VK_OEM_*).
constexpr KeyPair namedKeys[] = {
    {SDLK_BACKSPACE, vk::Back},
    {SDLK_TAB, vk::Tab},
    {SDLK_RETURN, vk::Return},
    {SDLK_KP_ENTER, vk::Return},
    {SDLK_LSHIFT, vk::Shift},
    {SDLK_RSHIFT, vk::Shift},
    {SDLK_LCTRL, vk::Control},
    {SDLK_RCTRL, vk::Control},
    {SDLK_LALT, vk::Menu},
    {SDLK_RALT, vk::Menu},
    {SDLK_PAUSE, 19},
    {SDLK_CAPSLOCK, 20},
    {SDLK_ESCAPE, vk::Escape},
    {SDLK_SPACE, vk::Space},
    {SDLK_PAGEUP, vk::PageUp},
    {SDLK_PAGEDOWN, vk::PageDown},
    {SDLK_END, vk::End},
    {SDLK_HOME, vk::Home},
    {SDLK_LEFT, vk::Left},
    {SDLK_UP, vk::Up},
    {SDLK_RIGHT, vk::Right},
    {SDLK_DOWN, vk::Down},
    {SDLK_PRINTSCREEN, 44},
    {SDLK_INSERT, vk::Insert},
    {SDLK_DELETE, vk::Delete},
    {SDLK_LGUI, 91},
    {SDLK_RGUI, 92},
    {SDLK_APPLICATION, 93},
    {SDLK_KP_MULTIPLY, 106},
    {SDLK_KP_PLUS, 107},
    {SDLK_KP_MINUS, vk::Subtract},
    {SDLK_KP_PERIOD, vk::Decimal},
    {SDLK_KP_DECIMAL, vk::Decimal},
    {SDLK_KP_DIVIDE, 111},
    {SDLK_NUMLOCKCLEAR, 144},
    {SDLK_SCROLLLOCK, 145},
    {SDLK_SEMICOLON, 186},
    {SDLK_EQUALS, 187},
    {SDLK_COMMA, 188},
    {SDLK_MINUS, vk::OemMinus},
    {SDLK_PERIOD, vk::OemPeriod},
    {SDLK_SLASH, 191},
    {SDLK_BACKQUOTE, 192},
    {SDLK_LEFTBRACKET, 219},
    {SDLK_BACKSLASH, 220},
    {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},
};

// Indexed by digit. SDL numbers keypad 0 after keypad 9, so the digit cannot be found by
// subtracting SDLK_KP_0.
constexpr SDL_Keycode keypadDigits[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                        SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};

} // namespace

int virtualKeyFromSdl(int32_t sdlKey) {
    // SDLK_c lies two past SDLK_a and gives 'A' + 2 = 67.
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return 'A' + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return '0' + (sdlKey - SDLK_0);
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return vk::F1 + (sdlKey - SDLK_F1);
    for (int i = 0; i < 10; ++i) {
        if (sdlKey == keypadDigits[i]) return 96 + i;
    }
    for (const KeyPair& pair : namedKeys) {
        if (pair.sdl == sdlKey) return pair.vk;
    }
    return -1;
}

// The one-sided codes come first because no table row holds them and virtualKeyFromSdl never
// returns them: 160 gives the left Shift, which translates back to 16. An unknown code gives an
// empty list.
std::vector<int32_t> sdlKeysForVirtualKey(int key) {
    switch (key) {
    case vk::LShift:
        return {SDLK_LSHIFT};
    case vk::RShift:
        return {SDLK_RSHIFT};
    case vk::LControl:
        return {SDLK_LCTRL};
    case vk::RControl:
        return {SDLK_RCTRL};
    case 164:
        return {SDLK_LALT};
    case 165:
        return {SDLK_RALT};
    default:
        break;
    }
    std::vector<int32_t> keys;
    if (key >= 'A' && key <= 'Z') keys.push_back(SDLK_a + (key - 'A'));
    if (key >= '0' && key <= '9') keys.push_back(SDLK_0 + (key - '0'));
    if (key >= vk::F1 && key <= vk::F12) keys.push_back(SDLK_F1 + (key - vk::F1));
    if (key >= 96 && key <= 105) keys.push_back(keypadDigits[key - 96]);
    // The loop runs to the end because one code can have several keys: 13 collects Return, then
    // keypad Enter.
    for (const KeyPair& pair : namedKeys) {
        if (pair.vk == key) keys.push_back(pair.sdl);
    }
    return keys;
}

} // namespace democore
