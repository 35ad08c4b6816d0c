#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "platform/terminal/headless_terminal.h"
#include "platform/terminal/keyboard.h"
#include "platform/terminal/signals.h"
#include "platform/terminal/terminal_backend.h"
#include "platform/terminal/video_memory.h"

namespace korvex::platform {
namespace {

// The keyboard, the termination request, video memory and the chosen terminal are shared by the
// whole process, so each test has to start from a reset.
class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetKeyboard();
        resetTermination();
        resetVideoMemory();
        setTerminal(&term_);
    }
    void TearDown() override {
        // The module holds a pointer to term_, which is destroyed with the fixture, so it has to
        // be let go first.
        setTerminal(nullptr);
        // Some tests end with swallowingHook still installed and rely on this reset; otherwise the
        // hook would eat the next test's keys.
        resetKeyboard();
        resetTermination();
    }

    // Joins the two bytes again: scan 0x3B with character 0 gives 0x3B00. With no input left, the
    // readKey call throws and does not wait.
    uint16_t readWord() {
        uint8_t scan = 0;
        uint8_t ch = 0;
        readKey(scan, ch);
        return static_cast<uint16_t>(scan << 8 | ch);
    }

    HeadlessTerminal term_;
};

TEST_F(KeyboardTest, ReadKeySplitsTheKeyWordAndKeepsOrder) {
    term_.pushKeys({keys::kF1, keys::kEnter, keys::ch('x')});
    uint8_t scan = 0;
    uint8_t ch = 0;
    readKey(scan, ch);
    EXPECT_EQ(scan, 0x3B);
    EXPECT_EQ(ch, 0x00);
    readKey(scan, ch);
    EXPECT_EQ(scan, 0x1C);
    EXPECT_EQ(ch, 0x0D);
    EXPECT_EQ(readWord(), keys::ch('x'));
}

TEST_F(KeyboardTest, ReadKeyPresentsTheScreenBeforeWaiting) {
    videoMemory().bytes[0] = 'K';
    term_.pushKey(keys::kEsc);
    readWord();
    // How often the screen is presented is left open; what counts is that the last picture holds
    // the "K".
    ASSERT_GE(term_.presents(), 1);
    EXPECT_EQ(term_.lastPresented().bytes[0], 'K');
}

TEST_F(KeyboardTest, KeyAvailableDoesNotRemoveAndFlushKeysEmptiesBufferAndBackend) {
    EXPECT_EQ(keyAvailable(), 0);
    term_.pushTypedKey(keys::ch('a'));
    term_.pushTypedKey(keys::ch('b'));
    // Asked twice to show that looking takes nothing out. The call also moves "a" and "b" into the
    // buffer, so the flush below has keys to clear in both places.
    EXPECT_EQ(keyAvailable(), 1);
    EXPECT_EQ(keyAvailable(), 1);
    term_.pushTypedKey(keys::ch('c'));  // still in the backend, not yet pumped
    flushKeys();
    EXPECT_EQ(keyAvailable(), 0);
    EXPECT_EQ(term_.pendingKeys(), 0u);
    term_.pushTypedKey(keys::ch('d'));
    EXPECT_EQ(readWord(), keys::ch('d'));
}

TEST_F(KeyboardTest, ScriptedKeysSurviveTheFlushBeforeEachRead) {
    term_.pushKeys({keys::ch('a'), keys::ch('b')});
    // Code that flushes before a prompt would otherwise throw away the answers a script has lined
    // up for it.
    flushKeys();
    EXPECT_EQ(readWord(), keys::ch('a'));
    flushKeys();
    EXPECT_EQ(readWord(), keys::ch('b'));
}

// A hook like the link's abort watch: swallows every key, notes Esc.
bool g_sawEsc = false;
// Keeps its content from one test to the next, so each test that reads it clears it first.
std::vector<uint16_t> g_swallowed;
// Takes keys from the front, so g_swallowed lists them in order of arrival, and leaves the buffer
// empty.
void swallowingHook(KeyBuffer& buffer) {
    while (!buffer.empty()) {
        if (buffer.front() == keys::kEsc) g_sawEsc = true;
        g_swallowed.push_back(buffer.front());
        buffer.pop();
    }
}

TEST_F(KeyboardTest, HookSwallowsKeysAndSeesEsc) {
    g_sawEsc = false;
    g_swallowed.clear();
    setKeyboardHook(swallowingHook);
    for (uint16_t key : {keys::ch('a'), keys::kEsc, keys::kF2}) term_.pushTypedKey(key);
    // A pump alone runs the hook; no read is needed.
    pumpKeyboard();
    EXPECT_TRUE(g_sawEsc);
    EXPECT_EQ(g_swallowed, (std::vector<uint16_t>{keys::ch('a'), keys::kEsc, keys::kF2}));
    EXPECT_EQ(keyAvailable(), 0);

    setKeyboardHook(nullptr);
    term_.pushKey(keys::ch('q'));
    EXPECT_EQ(readWord(), keys::ch('q'));
}

TEST_F(KeyboardTest, HookRunsAfterEveryStoredKeySoNoneIsDroppedWhileItEmpties) {
    g_swallowed.clear();
    setKeyboardHook(swallowingHook);
    // Three times the capacity cannot fit at once. If the hook ran only after the whole pump, the
    // buffer would fill up and the rest would be lost with bells.
    for (int i = 0; i < 3 * KeyBuffer::kCapacity; ++i) term_.pushTypedKey(keys::ch('z'));
    pumpKeyboard();
    EXPECT_EQ(g_swallowed.size(), 3u * KeyBuffer::kCapacity);
    EXPECT_EQ(term_.bells(), 0);
}

TEST_F(KeyboardTest, FullBufferDropsFurtherKeysWithABell) {
    for (int i = 0; i < KeyBuffer::kCapacity + 10; ++i) {
        // Each key gets a different word, so the reads below can tell which keys survived.
        term_.pushTypedKey(static_cast<uint16_t>(0x1E00 + i));
    }
    pumpKeyboard();
    // The buffer holds one key fewer than kCapacity. Of kCapacity + 10 keys, 11 are therefore
    // dropped, with one bell each.
    const int stored = KeyBuffer::kCapacity - 1;
    EXPECT_EQ(term_.bells(), KeyBuffer::kCapacity + 10 - stored);
    // The oldest keys survive, in order.
    EXPECT_EQ(readWord(), 0x1E00);
    EXPECT_EQ(readWord(), 0x1E01);
}

TEST_F(KeyboardTest, FeederRunsOnlyWhenNoKeyIsQueuedAndMayReadTheScreen) {
    int calls = 0;
    term_.pushKey(keys::ch('1'));
    // The first read finds "1" queued and does not call the feeder. The second finds nothing, and
    // the feeder sees the "Q" and answers "y". At the third it returns false, which ends the input
    // and makes the read throw.
    term_.setFeeder([&calls](HeadlessTerminal& t) {
        ++calls;
        if (calls > 1) return false;
        // Answers what the screen shows.
        t.pushKey(t.lastPresented().bytes[0] == 'Q' ? keys::ch('y') : keys::ch('n'));
        return true;
    });
    EXPECT_EQ(readWord(), keys::ch('1'));
    EXPECT_EQ(calls, 0);
    videoMemory().bytes[0] = 'Q';
    EXPECT_EQ(readWord(), keys::ch('y'));
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(readWord(), HeadlessKeysExhausted);
}

TEST_F(KeyboardTest, ExhaustedScriptThrowsInsteadOfHanging) {
    EXPECT_THROW(readWord(), HeadlessKeysExhausted);
    // The stand-in backend used before any is chosen behaves the same way.
    setTerminal(nullptr);
    EXPECT_THROW(readWord(), HeadlessKeysExhausted);
}

TEST_F(KeyboardTest, TerminationAnswersWithTerminateKeyAndEscByTurns) {
    term_.pushTypedKey(keys::ch('a'));
    pumpKeyboard();
    term_.pushKey(keys::ch('b'));
    // At this point "a" is in the buffer and "b" still in the terminal, and neither is returned by
    // the reads that follow.
    requestTermination();
    EXPECT_EQ(keyAvailable(), 1);
    EXPECT_EQ(readWord(), keys::kTerminateKey);
    EXPECT_EQ(readWord(), keys::kEsc);
    // The answers do not run out: after Esc the terminate key comes again.
    EXPECT_EQ(readWord(), keys::kTerminateKey);
    // The terminate key reads the same in screen-key form.
    EXPECT_EQ(screenKey(keys::kTerminateKey >> 8, keys::kTerminateKey & 0xFF), keys::kTerminateKey);
}

TEST_F(KeyboardTest, TerminationAbortsAnArmedTransferThroughTheHook) {
    g_sawEsc = false;
    g_swallowed.clear();
    setKeyboardHook(swallowingHook);
    requestTermination();
    pumpKeyboard();
    pumpKeyboard();
    EXPECT_TRUE(g_sawEsc);
    // Two pumps give the hook a single Esc, and the terminate key does not reach it.
    EXPECT_EQ(g_swallowed, std::vector<uint16_t>{keys::kEsc});
}

// A text field reads keys and pastes in the order they came, typed-ahead
// keys included; readKey, for menus and boxes, never sees a paste.
TEST_F(KeyboardTest, FieldInputKeepsOrderAndReadKeyDropsPastes) {
    term_.pushTypedKey(keys::ch('a'));
    term_.pushPaste("b\rc");
    term_.pushTypedKey(keys::kEnter);
    FieldInput input;
    readFieldInput(input);
    EXPECT_FALSE(input.isPaste);
    EXPECT_EQ(input.key, keys::ch('a'));
    readFieldInput(input);
    EXPECT_TRUE(input.isPaste);
    // The CR stays inside the text and does not count as Enter.
    EXPECT_EQ(input.text, "b\rc");
    readFieldInput(input);
    EXPECT_FALSE(input.isPaste);
    EXPECT_EQ(input.key, keys::kEnter);

    // A paste waiting when a box reads gives it nothing; the key after does.
    term_.pushPaste("\r\r");
    term_.pushTypedKey(keys::ch('y'));
    EXPECT_EQ(readWord(), keys::ch('y'));
    // The paste that readKey dropped is gone for the field as well.
    term_.pushPaste("later");
    readFieldInput(input);
    // Getting "later" and not the two CRs shows that readKey removed the dropped paste's text
    // along with its mark.
    EXPECT_EQ(input.text, "later");
}

// The texts are kept beside the buffer: whatever takes marks out of it (a
// flush, the abort watch of a transfer) must take their texts too, or a later
// paste would read an earlier one's text.
TEST_F(KeyboardTest, PasteTextsFollowTheirMarksThroughFlushAndHook) {
    term_.pushPaste("flushed");
    flushKeys();
    g_swallowed.clear();
    setKeyboardHook(swallowingHook);
    term_.pushPaste("swallowed");
    pumpKeyboard();
    // Without this the hook would swallow the next paste too.
    setKeyboardHook(nullptr);
    // The hook sees one mark for the whole paste, not its characters.
    EXPECT_EQ(g_swallowed, std::vector<uint16_t>{keys::kPastedText});
    term_.pushPaste("kept");
    FieldInput input;
    readFieldInput(input);
    EXPECT_TRUE(input.isPaste);
    // A text left behind by the flush or the hook would come out here in place of "kept".
    EXPECT_EQ(input.text, "kept");
}

// A paste no text field takes is dropped with a short beep, whether a box's
// read meets it or the flush before that read; keys alone beep nothing.
TEST_F(KeyboardTest, APasteNoFieldTakesIsDroppedWithABeep) {
    term_.pushTypedKey(keys::ch('a'));
    flushKeys();
    EXPECT_EQ(term_.bells(), 0);

    term_.pushPaste("ok");
    term_.pushTypedKey(keys::ch('n'));
    EXPECT_EQ(readWord(), keys::ch('n'));
    EXPECT_EQ(term_.bells(), 1);

    term_.pushPaste("hello");
    term_.pushTypedKey(keys::ch('x'));
    flushKeys();
    EXPECT_EQ(term_.bells(), 2);
    EXPECT_EQ(keyAvailable(), 0);

    // A field takes it without a beep.
    term_.pushPaste("text");
    FieldInput input;
    readFieldInput(input);
    EXPECT_TRUE(input.isPaste);
    EXPECT_EQ(term_.bells(), 2);
}

TEST(ScreenKeyTest, FormsTheValueScreensCompare) {
    struct Case {
        uint8_t scan, ch;
        uint16_t expected;
    };
    // A key with a character gives that character in upper case and loses its scan code: 0x1E with
    // "a" gives 0x41. With character 0 the scan code moves to the high byte, so 0x3B gives 0x3B00
    // and cannot be mistaken for a character.
    const Case cases[] = {
        {0x1E, 'a', 'A'},     {0x2C, 'z', 'Z'},     {0x1E, 'A', 'A'},     {0x02, '1', '1'},
        {0x1A, '{', '{'},     {0x1C, 0x0D, 13},     {0x01, 0x1B, 27},     {0x0E, 0x08, 8},
        {0x3B, 0x00, 0x3B00}, {0x44, 0x00, 0x4400}, {0x4B, 0x00, 0x4B00}, {0x53, 0x00, 0x5300},
    };
    for (const Case& c : cases) {
        // Without the casts, a uint8_t would print as a character.
        EXPECT_EQ(screenKey(c.scan, c.ch), c.expected)
            << std::hex << int(c.scan) << " " << int(c.ch);
    }
}

TEST_F(KeyboardTest, ReadScreenKeyUpperCasesAndPushTextUsesUsScanCodes) {
    term_.pushText("aZ1 \r\x1b");
    // Each character becomes one key, control characters included.
    EXPECT_EQ(term_.pendingKeys(), 6u);
    for (uint16_t expected :
         std::initializer_list<uint16_t>{0x1E61, 0x2C5A, 0x0231, 0x3920, 0x1C0D, 0x011B}) {
        // The plain read keeps the case: "Z" arrives as 0x2C5A, scan code 0x2C and character 0x5A.
        // Only readScreenKey below changes "e" to "E".
        EXPECT_EQ(readWord(), expected);
    }

    term_.pushText("e");
    EXPECT_EQ(readScreenKey(), 'E');
}

// Each terminal queues its keys in a buffer of its own, and a hook put on
// one terminal's buffer does not see another's: a key taken up while one
// terminal was in use is read from it when it is in use again.
TEST_F(KeyboardTest, EachTerminalHasItsOwnBufferAndHook) {
    HeadlessTerminal other;
    term_.pushTypedKey(keys::kF1);
    pumpKeyboard();
    setTerminal(&other);
    EXPECT_EQ(keyAvailable(), 0);
    g_swallowed.clear();
    setKeyboardHook(swallowingHook);
    other.pushTypedKey(keys::kF2);
    pumpKeyboard();
    EXPECT_EQ(g_swallowed, std::vector<uint16_t>{keys::kF2});

    setTerminal(&term_);
    term_.pushTypedKey(keys::kF3);
    EXPECT_EQ(readWord(), keys::kF1);
    EXPECT_EQ(readWord(), keys::kF3);
    EXPECT_EQ(g_swallowed, std::vector<uint16_t>{keys::kF2});
    setTerminal(&other);
    resetKeyboard();
    setTerminal(&term_);
}

}  // namespace
}  // namespace korvex::platform
