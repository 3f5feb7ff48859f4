// The keys by name, in the numbering every key query takes: Windows
// virtual-key codes. The platform maps the window system's keys onto these
// (platform/Input.h); a code named nowhere here is a key that is never down
// and never hit.
#pragma once

namespace kzm {

constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyReturn = 13;  // either Return key, the keypad's Enter too
constexpr int kKeyShift = 16;   // either Shift key; likewise Control and Alt
constexpr int kKeyControl = 17;
constexpr int kKeyAlt = 18;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyHome = 36;

// The arrows, and the keypad's 4, 8, 6 and 2 while NumLock is off.
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;

// Digits and letters are their characters' codes: '0' to '9', and the
// capitals 'A' to 'Z' whatever Shift says.
constexpr int DigitKey(int digit)
{
    return '0' + digit;
}
constexpr int LetterKey(char capital)
{
    return capital;
}

// The keypad's 2, 4, 6 and 8 while NumLock is on.
constexpr int kKeyPad2 = 98;
constexpr int kKeyPad4 = 100;
constexpr int kKeyPad6 = 102;
constexpr int kKeyPad8 = 104;
constexpr int kKeyPadPlus = 107;
constexpr int kKeyPadMinus = 109;

constexpr int kKeyF1 = 112;
constexpr int kKeyF2 = 113;
constexpr int kKeyF3 = 114;
constexpr int kKeyF4 = 115;
constexpr int kKeyF5 = 116;
constexpr int kKeyF6 = 117;
constexpr int kKeyF7 = 118;
constexpr int kKeyF8 = 119;
constexpr int kKeyF9 = 120;
constexpr int kKeyF10 = 121;
constexpr int kKeyF11 = 122;
constexpr int kKeyF12 = 123;

constexpr int kKeyPlus = 187;  // the = key, + with Shift
constexpr int kKeyMinus = 189;
constexpr int kKeyPeriod = 190;

}  // namespace kzm
