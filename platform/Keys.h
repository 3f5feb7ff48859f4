// The keys by name, in the numbering every key query takes: Windows
// virtual-key codes. The platform maps the window system's keys onto these
// (platform/Input.h); a code named nowhere here is a key that is never down
// and never hit.
//
// A character key is named by what it types without Shift on the user's
// layout: the key that types ';' is kKeySemicolon wherever it sits. A key
// that types a character named nowhere here (an accented letter, say) is
// never down. Left and right Shift, Control, Alt and the system keys are one
// key each.
#pragma once

namespace kzm {

constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyClear = 12;   // the keypad's 5 while NumLock is off
constexpr int kKeyReturn = 13;  // either Return key, the keypad's Enter too
constexpr int kKeyShift = 16;   // either Shift key; likewise Control and Alt
constexpr int kKeyControl = 17;
constexpr int kKeyAlt = 18;
constexpr int kKeyPause = 19;
constexpr int kKeyCapsLock = 20;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;

// The block above the arrows, and the keypad's 9, 3, 1, 7, 0 and . while
// NumLock is off.
constexpr int kKeyPageUp = 33;
constexpr int kKeyPageDown = 34;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;

// The arrows, and the keypad's 4, 8, 6 and 2 while NumLock is off.
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;

constexpr int kKeyPrintScreen = 44;
constexpr int kKeyInsert = 45;
constexpr int kKeyDelete = 46;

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

constexpr int kKeySystem = 91;  // the key with the system's logo, either one
constexpr int kKeyMenu = 93;    // the context-menu key

// The keypad's digits while NumLock is on: PadDigitKey(0) to PadDigitKey(9).
constexpr int PadDigitKey(int digit)
{
    return 96 + digit;
}
constexpr int kKeyPad2 = PadDigitKey(2);
constexpr int kKeyPad4 = PadDigitKey(4);
constexpr int kKeyPad6 = PadDigitKey(6);
constexpr int kKeyPad8 = PadDigitKey(8);
// The keypad's operators, whatever NumLock says; its . is kKeyPadPoint only
// while NumLock is on (kKeyDelete otherwise), and its Enter is kKeyReturn.
constexpr int kKeyPadMultiply = 106;
constexpr int kKeyPadPlus = 107;
constexpr int kKeyPadMinus = 109;
constexpr int kKeyPadPoint = 110;
constexpr int kKeyPadDivide = 111;

// F1 to F24: FunctionKey(1) to FunctionKey(24).
constexpr int FunctionKey(int number)
{
    return 111 + number;
}
constexpr int kKeyF1 = FunctionKey(1);
constexpr int kKeyF2 = FunctionKey(2);
constexpr int kKeyF3 = FunctionKey(3);
constexpr int kKeyF4 = FunctionKey(4);
constexpr int kKeyF5 = FunctionKey(5);
constexpr int kKeyF6 = FunctionKey(6);
constexpr int kKeyF7 = FunctionKey(7);
constexpr int kKeyF8 = FunctionKey(8);
constexpr int kKeyF9 = FunctionKey(9);
constexpr int kKeyF10 = FunctionKey(10);
constexpr int kKeyF11 = FunctionKey(11);
constexpr int kKeyF12 = FunctionKey(12);

constexpr int kKeyNumLock = 144;
constexpr int kKeyScrollLock = 145;

// The punctuation keys.
constexpr int kKeySemicolon = 186;  // ; and :
constexpr int kKeyPlus = 187;       // the = key, + with Shift
constexpr int kKeyComma = 188;
constexpr int kKeyMinus = 189;
constexpr int kKeyPeriod = 190;
constexpr int kKeySlash = 191;         // / and ?
constexpr int kKeyBackQuote = 192;     // ` and ~
constexpr int kKeyLeftBracket = 219;   // [ and {
constexpr int kKeyBackslash = 220;     // \ and |
constexpr int kKeyRightBracket = 221;  // ] and }
constexpr int kKeyQuote = 222;         // ' and "

}  // namespace kzm
