#include "platform/terminal/key_decoder.h"

// Functions, not macros: the stdscr shorthands (clear, move, timeout...)
// would collide with ordinary member names.
#define NCURSES_NOMACROS
#include <curses.h>

#include "platform/terminal/cp437.h"
#include "platform/terminal/keyboard.h"

namespace korvex::platform {

namespace {

// Scan codes of the US keyboard's keys for each printable ASCII character
// (shifted characters share the key of their unshifted one).
uint8_t usScanCode(uint8_t ch) {
    static constexpr char kRowQ[] = "qwertyuiop";  // 0x10..
    static constexpr char kRowA[] = "asdfghjkl";   // 0x1E..
    static constexpr char kRowZ[] = "zxcvbnm";     // 0x2C..
    uint8_t c = ch;
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
    for (int i = 0; kRowQ[i]; ++i)
        if (c == kRowQ[i]) return static_cast<uint8_t>(0x10 + i);
    for (int i = 0; kRowA[i]; ++i)
        if (c == kRowA[i]) return static_cast<uint8_t>(0x1E + i);
    for (int i = 0; kRowZ[i]; ++i)
        if (c == kRowZ[i]) return static_cast<uint8_t>(0x2C + i);
    switch (c) {
        case '1':
        case '!':
            return 0x02;
        case '2':
        case '@':
            return 0x03;
        case '3':
        case '#':
            return 0x04;
        case '4':
        case '$':
            return 0x05;
        case '5':
        case '%':
            return 0x06;
        case '6':
        case '^':
            return 0x07;
        case '7':
        case '&':
            return 0x08;
        case '8':
        case '*':
            return 0x09;
        case '9':
        case '(':
            return 0x0A;
        case '0':
        case ')':
            return 0x0B;
        case '-':
        case '_':
            return 0x0C;
        case '=':
        case '+':
            return 0x0D;
        case '[':
        case '{':
            return 0x1A;
        case ']':
        case '}':
            return 0x1B;
        case ';':
        case ':':
            return 0x27;
        case '\'':
        case '"':
            return 0x28;
        case '`':
        case '~':
            return 0x29;
        case '\\':
        case '|':
            return 0x2B;
        case ',':
        case '<':
            return 0x33;
        case '.':
        case '>':
            return 0x34;
        case '/':
        case '?':
            return 0x35;
        case ' ':
            return 0x39;
        default:
            return 0;
    }
}

uint16_t word(uint8_t scan, uint8_t ch) {
    return static_cast<uint16_t>(scan << 8 | ch);
}

}  // namespace

std::optional<uint16_t> asciiKeyWord(uint8_t ch) {
    switch (ch) {
        case '\r':
        case '\n':
            return keys::kEnter;
        case 0x7F:
        case 0x08:
            return keys::kBackspace;
        case 0x1B:
            return keys::kEsc;
        case '\t':
            return keys::kTab;
        default:
            break;
    }
    if (ch >= 0x01 && ch <= 0x1A) {
        // Ctrl+letter: the letter's key with the control code.
        return word(usScanCode(static_cast<uint8_t>('a' + ch - 1)), ch);
    }
    if (ch >= 0x20 && ch <= 0x7E) return word(usScanCode(ch), ch);
    // NUL (Ctrl-@, Ctrl-Space), the other control codes and everything above
    // ASCII have no key of their own here.
    return std::nullopt;
}

std::optional<uint16_t> decodeTerminalKey(bool isKeyCode, uint32_t value) {
    if (!isKeyCode) {
        if (value > 0x7F) {
            const uint8_t byte = cp437HighByteFor(static_cast<char32_t>(value));
            if (byte == 0) return std::nullopt;
            return word(0, byte);
        }
        return asciiKeyWord(static_cast<uint8_t>(value));
    }
    const int code = static_cast<int>(value);
    if (code >= KEY_F(1) && code <= KEY_F(10)) {
        return word(static_cast<uint8_t>(0x3B + (code - KEY_F(1))), 0);
    }
    switch (code) {
        case KEY_F(11):
            return 0x8500;
        case KEY_F(12):
            return 0x8600;
        case KEY_HOME:
        case KEY_FIND:
        case KEY_A1:
            return keys::kHome;
        case KEY_UP:
            return keys::kUp;
        case KEY_PPAGE:
        case KEY_A3:
            return keys::kPgUp;
        case KEY_LEFT:
            return keys::kLeft;
        case KEY_RIGHT:
            return keys::kRight;
        case KEY_END:
        case KEY_SELECT:
        case KEY_C1:
            return keys::kEnd;
        case KEY_DOWN:
            return keys::kDown;
        case KEY_NPAGE:
        case KEY_C3:
            return keys::kPgDn;
        case KEY_IC:
            return keys::kIns;
        case KEY_DC:
            return keys::kDel;
        case KEY_ENTER:
            return keys::kEnter;
        case KEY_BACKSPACE:
            return keys::kBackspace;
        case KEY_BTAB:
            return 0x0F00;  // Shift-Tab
        default:
            return std::nullopt;
    }
}

namespace {

constexpr uint32_t kEscChar = 0x1B;
// Longest control sequence read before it is taken as broken and dropped.
constexpr int kMaxCsiLength = 32;

}  // namespace

void KeyDecoder::feed(bool isKeyCode, uint32_t value) {
    if (inPaste()) {
        pasteChar(isKeyCode, value);
        return;
    }
    switch (state_) {
        case State::Ground:
            ground(isKeyCode, value);
            return;
        case State::Esc:
            if (!isKeyCode && value == '[') {
                state_ = State::Csi;
                csi_.clear();
                csiLength_ = 0;
                return;
            }
            if (!isKeyCode && value == 'O') {
                state_ = State::Ss3;
                return;
            }
            // Esc typed just before another key (a second Esc, F10, a
            // letter): both are keys.
            out_.push_back({false, keys::kEsc, {}});
            state_ = State::Ground;
            ground(isKeyCode, value);
            return;
        case State::Ss3:
            // SS3 and its one character.
            state_ = State::Ground;
            return;
        case State::Csi:
            ++csiLength_;
            if (!isKeyCode && value >= 0x40 && value <= 0x7E) {
                state_ = State::Ground;
                if (value == '~' && csi_ == "200") {
                    state_ = State::Paste;
                    pasteKept_ = 0;
                    pasted_.clear();
                }
                return;
            }
            if (!isKeyCode && value < 0x80 && csi_.size() < 8) {
                csi_.push_back(static_cast<char>(value));
            }
            if (csiLength_ >= kMaxCsiLength) state_ = State::Ground;
            return;
        default:
            return;
    }
}

void KeyDecoder::ground(bool isKeyCode, uint32_t value) {
    if (!isKeyCode && value == kEscChar) {
        state_ = State::Esc;
        return;
    }
    if (auto key = decodeTerminalKey(isKeyCode, value)) out_.push_back({false, *key, {}});
}

void KeyDecoder::keepPasted(char c) {
    if (pasteKept_ >= kMaxPasteChars) return;
    ++pasteKept_;
    pasted_.push_back(c);
}

// A character of the paste's text. A key code (ncurses' reading of some
// bytes of it) has no place in a field and is dropped, as is a character
// beyond ASCII that code page 437 does not hold; one it holds is kept as its
// byte, as when typed.
void KeyDecoder::pasteText(bool isKeyCode, uint32_t value) {
    if (isKeyCode) return;
    if (value == kEscChar) {
        state_ = State::PasteEsc;
        return;
    }
    if (value <= 0x7F) {
        keepPasted(static_cast<char>(value));
    } else if (const uint8_t byte = cp437HighByteFor(static_cast<char32_t>(value))) {
        keepPasted(static_cast<char>(byte));
    }
}

// An escape sequence inside a paste is dropped whole, whatever kind it is:
// none of its bytes reaches the text. Only the end marker, the control
// sequence Esc [ 201 ~, ends the paste. A byte that cannot continue the
// sequence ends it and is looked at again as text.
void KeyDecoder::pasteChar(bool isKeyCode, uint32_t value) {
    const bool isChar = !isKeyCode && value <= 0x7F;
    switch (state_) {
        case State::PasteEsc:
            if (isChar && value == '[') {
                state_ = State::PasteCsi;
                csi_.clear();
                csiLength_ = 0;
            } else if (isChar && value == 'O') {
                state_ = State::PasteSs3;
            } else if (isChar && (value == ']' || value == 'P' || value == 'X' || value == '^' ||
                                  value == '_')) {
                // OSC, DCS, SOS, PM, APC: a string up to BEL or Esc \ .
                state_ = State::PasteString;
            } else if (isChar && value >= 0x20 && value <= 0x2F) {
                state_ = State::PasteIntermediate;
            } else if (isChar && value >= 0x30 && value <= 0x7E) {
                state_ = State::Paste;
            } else if (!(isChar && value == kEscChar)) {
                state_ = State::Paste;
                pasteText(isKeyCode, value);
            }
            return;
        case State::PasteCsi:
            if (isChar && value >= 0x40 && value <= 0x7E) {
                if (value == '~' && csi_ == "201") {
                    endPaste();
                } else {
                    state_ = State::Paste;
                }
                return;
            }
            if (isChar && value >= 0x20 && value < 0x40 && ++csiLength_ < kMaxCsiLength) {
                if (csi_.size() < 8) csi_.push_back(static_cast<char>(value));
                return;
            }
            state_ = State::Paste;
            pasteText(isKeyCode, value);
            return;
        case State::PasteSs3:
            state_ = State::Paste;
            if (isChar && value >= 0x20 && value <= 0x7E) return;
            pasteText(isKeyCode, value);
            return;
        case State::PasteIntermediate:
            if (isChar && value >= 0x20 && value <= 0x2F) return;
            state_ = State::Paste;
            if (isChar && value >= 0x30 && value <= 0x7E) return;
            pasteText(isKeyCode, value);
            return;
        case State::PasteString:
            if (isChar && value == 0x07) {
                state_ = State::Paste;
            } else if (isChar && value == kEscChar) {
                state_ = State::PasteStringEsc;
            }
            return;
        case State::PasteStringEsc:
            // Esc \ ends the string; an Esc before anything else starts a
            // sequence of its own (the end marker, perhaps).
            if (isChar && value == '\\') {
                state_ = State::Paste;
                return;
            }
            state_ = State::PasteEsc;
            pasteChar(isKeyCode, value);
            return;
        default:
            pasteText(isKeyCode, value);
            return;
    }
}

void KeyDecoder::handOnPaste() {
    if (pasted_.empty()) return;
    TerminalInput input;
    input.isPaste = true;
    input.text = std::move(pasted_);
    pasted_.clear();
    out_.push_back(std::move(input));
}

void KeyDecoder::endPaste() {
    handOnPaste();
    state_ = State::Ground;
}

void KeyDecoder::pause() {
    if (inPaste()) {
        // The text so far; a sequence cut by the pause goes on being read
        // when the rest of it comes.
        handOnPaste();
        return;
    }
    switch (state_) {
        case State::Ground:
            return;
        case State::Esc:
            out_.push_back({false, keys::kEsc, {}});
            state_ = State::Ground;
            return;
        case State::Csi:
        case State::Ss3:
            state_ = State::Ground;
            return;
        default:
            return;
    }
}

void KeyDecoder::silence() {
    pause();
    // An escape sequence left unfinished is dropped with the paste's end.
    if (inPaste()) endPaste();
}

bool KeyDecoder::next(TerminalInput& out) {
    if (out_.empty()) return false;
    out = std::move(out_.front());
    out_.pop_front();
    return true;
}

void KeyDecoder::reset() {
    state_ = State::Ground;
    csi_.clear();
    csiLength_ = 0;
    pasteKept_ = 0;
    pasted_.clear();
    out_.clear();
}

}  // namespace korvex::platform
