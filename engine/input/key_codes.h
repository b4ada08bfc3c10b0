#pragma once
// Key codes as the game's components name them (the classic desktop key numbering:
// ASCII for printable keys, 273.. for arrows and navigation, 303/304 for the shifts).
namespace engine::keys {

constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int Alpha0 = 48;  // '0' .. '9' are 48..57
constexpr int A = 97;       // 'a' .. 'z' are 97..122
constexpr int C = 99;
constexpr int D = 100;
constexpr int G = 103;
constexpr int P = 112;
constexpr int R = 114;
constexpr int S = 115;
constexpr int W = 119;
constexpr int X = 120;
constexpr int UpArrow = 273;
constexpr int DownArrow = 274;
constexpr int RightArrow = 275;
constexpr int LeftArrow = 276;
constexpr int Home = 278;
constexpr int End = 279;
constexpr int PageUp = 280;
constexpr int PageDown = 281;
constexpr int F1 = 282;  // F1 .. F12 are 282..293
constexpr int RightShift = 303;
constexpr int LeftShift = 304;
constexpr int RightControl = 305;
constexpr int LeftControl = 306;

}  // namespace engine::keys
