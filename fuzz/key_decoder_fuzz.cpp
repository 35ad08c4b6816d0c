// The key decoder on arbitrary results of the terminal: each five input bytes
// are one result (a flag byte telling a key code from a character, and the
// 32-bit value). A character the keyboard has no key for gives no key word;
// an ASCII character that gives one keeps its code in the low byte; one
// beyond ASCII gives a key word only as the code page 437 byte that shows
// it, with no scan code.
//
// The same input is then fed to the KeyDecoder, byte by byte as characters,
// where bytes below 0x80 are characters, 0x80-0xBF key codes, 0xC0-0xEF
// characters beyond ASCII (the even ones held by code page 437, the odd ones
// not), and 0xF0 and 0xF1 stand for a pause (nothing more ready) and a
// silence (an open paste must end). Whatever the bytes: a paste text never
// holds an Esc (escape sequences in a paste are dropped whole) and is never
// longer than the cap, the decoder holds no open paste after a silence, and
// keys are keys again after it.
#include <cstdint>
#include <cstdlib>

#include "platform/terminal/cp437.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/keyboard.h"

namespace {

void checkDecoderStream(const uint8_t* data, size_t size) {
    using korvex::platform::KeyDecoder;
    using korvex::platform::TerminalInput;
    KeyDecoder decoder;
    size_t pasteLength = 0;
    TerminalInput out;
    for (size_t i = 0; i < size; ++i) {
        const bool wasInPaste = decoder.inPaste();
        if (data[i] == 0xF0) {
            decoder.pause();
        } else if (data[i] == 0xF1) {
            decoder.silence();
            if (decoder.inPaste()) std::abort();
        } else if (data[i] < 0x80) {
            decoder.feed(false, data[i]);
        } else if (data[i] < 0xC0) {
            // Key codes, the function keys and the cursor keys among them.
            decoder.feed(true, 0x100u + (data[i] - 0x80u) * 4u);
        } else if (data[i] % 2 == 0) {
            // Characters beyond ASCII that code page 437 holds ...
            decoder.feed(false, korvex::platform::cp437ToUnicode(
                                    static_cast<uint8_t>(0x80u + (data[i] - 0xC0u) * 2u)));
        } else {
            // ... and others.
            decoder.feed(false, 0x2600u + data[i]);
        }
        if (!wasInPaste && decoder.inPaste()) pasteLength = 0;
        while (decoder.next(out)) {
            if (!out.isPaste) {
                if (out.key == korvex::platform::keys::kPastedText) std::abort();
                continue;
            }
            if (out.text.empty()) std::abort();
            for (char c : out.text) {
                if (c == '\x1b') std::abort();
            }
            pasteLength += out.text.size();
            if (pasteLength > KeyDecoder::kMaxPasteChars) std::abort();
        }
    }
    // The end of the input is a silence: nothing stays open, and an Enter
    // after it is the Enter key.
    decoder.silence();
    while (decoder.next(out)) {
    }
    if (decoder.inPaste()) std::abort();
    decoder.feed(false, '\r');
    if (!decoder.next(out) || out.isPaste || out.key != korvex::platform::keys::kEnter) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using korvex::platform::asciiKeyWord;
    using korvex::platform::decodeTerminalKey;
    for (size_t i = 0; i + 5 <= size; i += 5) {
        const bool isKeyCode = (data[i] & 1) != 0;
        const uint32_t value =
            static_cast<uint32_t>(data[i + 1]) | static_cast<uint32_t>(data[i + 2]) << 8 |
            static_cast<uint32_t>(data[i + 3]) << 16 | static_cast<uint32_t>(data[i + 4]) << 24;
        const auto word = decodeTerminalKey(isKeyCode, value);
        if (!isKeyCode && value > 0x7F && word &&
            (*word > 0xFF || *word < 0x80 ||
             korvex::platform::cp437ToUnicode(static_cast<uint8_t>(*word)) != value)) {
            std::abort();
        }
        if (!isKeyCode && value >= 0x20 && value < 0x7F) {
            if (!word || (*word & 0xFF) != value) std::abort();
        }
    }
    checkDecoderStream(data, size);
    for (size_t i = 0; i < size; ++i) {
        const auto word = asciiKeyWord(data[i]);
        if (data[i] > 0x7F && word) std::abort();
        if (data[i] >= 0x20 && data[i] < 0x7F && (!word || (*word & 0xFF) != data[i])) std::abort();
    }
    return 0;
}
