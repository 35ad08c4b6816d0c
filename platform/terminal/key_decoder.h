// Turns what the terminal delivers into BIOS key words (scan code * 256 +
// character code), the form the key buffer holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace korvex::platform {

// One result of ncurses' get_wch: a function key code (KEY_F(1), KEY_UP,
// KEY_ENTER, ...) when isKeyCode, else a character. A character beyond ASCII
// that code page 437 holds (é, ü, £, ...) gives the key word of that byte,
// with no scan code, as the PC keyboard's Alt and number pad entry gave it.
// Gives no key for input the program has no key for (other characters
// beyond ASCII, unknown function keys, KEY_RESIZE).
std::optional<uint16_t> decodeTerminalKey(bool isKeyCode, uint32_t value);

// The key word a US keyboard produces for an ASCII character: the character
// code with the scan code of its key; CR and LF give Enter, 0x7F and 0x08
// Backspace, 0x1B Esc, 0x09 Tab, control codes 0x01-0x1A the Ctrl+letter
// words. No key for bytes above 0x7F.
std::optional<uint16_t> asciiKeyWord(uint8_t ch);

// What the terminal's input comes to: a key word, or a pasted text.
struct TerminalInput {
    bool isPaste = false;
    uint16_t key = 0;
    // Of a paste: its characters as they were pasted, ASCII (0x00-0x7F;
    // Enter, Tab and the other control codes are characters here, not keys)
    // and the code page 437 bytes of the characters beyond ASCII it holds;
    // escape sequences are left out whole. A long paste may come as several
    // texts one after the other.
    std::string text;
};

// Turns the results of ncurses' get_wch into keys and pastes.
//
// An escape sequence ncurses does not know arrives as Esc followed by the rest
// of it, all already read. A control sequence (Esc [ ... final byte) or an
// SS3 sequence (Esc O x) after Esc is dropped whole, so that a key the
// terminal description lacks does nothing; Esc followed by nothing ready is
// the Esc key, and Esc before anything else is the Esc key with the other key
// after it.
//
// A bracketed paste, Esc [ 200 ~ text Esc [ 201 ~, gives its text and no keys.
// An escape sequence inside the text (a colour change copied with it, a
// stray key sequence) is dropped whole: control sequences, SS3, the string
// sequences ending with BEL or Esc \, and the two-byte ones.
// The paste ends at its end marker, or, when that never comes (a terminal
// that lost it, or a stray start marker), once the input has been silent for
// kPasteSilenceMs (the terminal calls silence()): a paste is a burst, so a
// pause that long means it is over, and keys typed after it are keys again.
// Of one paste at most kMaxPasteChars characters are kept; the rest of it is
// dropped, which bounds the memory a paste can take (the longest field holds
// 63 characters).
class KeyDecoder {
  public:
    static constexpr std::size_t kMaxPasteChars = 4096;
    static constexpr int kPasteSilenceMs = 500;

    // One result of get_wch: a key code when isKeyCode, else a character.
    void feed(bool isKeyCode, uint32_t value);
    // Nothing more is ready to read just now: a lone Esc is the Esc key, an
    // unfinished sequence is dropped, the text of an open paste so far is
    // handed on (the paste stays open).
    void pause();
    // Input has been silent for kPasteSilenceMs: an open paste ends here.
    void silence();
    bool inPaste() const { return state_ >= State::Paste; }
    // The next decoded key or paste text; false when there is none.
    bool next(TerminalInput& out);
    // Back to the start, everything pending forgotten.
    void reset();

  private:
    // The states from Paste on are those of an open paste: its text, and an
    // escape sequence inside it being read.
    enum class State {
        Ground,
        Esc,
        Csi,
        Ss3,
        Paste,
        PasteEsc,
        PasteCsi,
        PasteSs3,
        PasteIntermediate,
        PasteString,
        PasteStringEsc
    };
    void ground(bool isKeyCode, uint32_t value);
    void pasteChar(bool isKeyCode, uint32_t value);
    void pasteText(bool isKeyCode, uint32_t value);
    void keepPasted(char c);
    void handOnPaste();
    void endPaste();

    State state_ = State::Ground;
    // Parameter and intermediate bytes of the control sequence being read.
    std::string csi_;
    int csiLength_ = 0;
    std::size_t pasteKept_ = 0;
    std::string pasted_;
    std::deque<TerminalInput> out_;
};

}  // namespace korvex::platform
