#pragma once
// The engine speaks Windows virtual-key codes; the platform maps its keys to them.

namespace democore::vk {
constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Menu = 18; // Alt
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
// '0'..'9' are 48..57 and 'A'..'Z' are 65..90, as their ASCII codes.
constexpr int Subtract = 109; // keypad minus
constexpr int Decimal = 110;  // keypad point
constexpr int F1 = 112;
constexpr int F2 = 113;
constexpr int F3 = 114;
constexpr int F10 = 121;
constexpr int F12 = 123;
constexpr int LShift = 160;
constexpr int RShift = 161;
constexpr int LControl = 162;
constexpr int RControl = 163;
// Punctuation of the US layout: minus (underscore with Shift) and full stop.
constexpr int OemMinus = 189;
constexpr int OemPeriod = 190;
} // namespace democore::vk
