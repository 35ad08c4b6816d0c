// The text-entry dialogs and the matrix size dialog, typed into key by key and
// read back from the screen model.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/dialog_fixture.h"
#include "ui/input_dialogs.h"
#include "ui/matrix_size_dialog.h"
#include "ui/message_boxes.h"

namespace korvex::ui {
namespace {

using dialog_test::DialogTest;
using dialog_test::Snapshot;
using dialog_test::typed;
using dialog_test::operator+;
namespace keys = platform::keys;
using Keys = std::vector<uint16_t>;

// One-key sequences, kept as vectors so that cases can join them to typed text with the + brought
// in from dialog_test and repeat them through times().
const Keys kBs = {keys::kBackspace};
const Keys kLeft = {keys::kLeft};
const Keys kRight = {keys::kRight};
const Keys kDel = {keys::kDel};
const Keys kEnter = {keys::kEnter};
const Keys kEsc = {keys::kEsc};

// Repeats the whole sequence k, not just its first key; a count of zero or less gives an empty
// list.
Keys times(const Keys& k, int n) {
    Keys all;
    for (int i = 0; i < n; ++i) all.insert(all.end(), k.begin(), k.end());
    return all;
}

// One editing case: the keys typed, the field and editing position they
// leave, then the keys that end the dialog and its result.
struct EditCase {
    // Shown through SCOPED_TRACE, so a failing check in the shared loop can be traced to its row
    // of the table.
    const char* name;
    // The number of keys here is also the index of the screen that gets checked: wait(n) is the
    // screen once n keys have been handled.
    Keys typedKeys;
    std::string field;  // the whole field as shown
    // Counted in cells from the start of the field, so 0 is its first cell; runCases adds the
    // field's column to get the cursor column.
    int position;
    // Must hold at least one key, because the edited field is looked at while the dialog waits for
    // the first of these. It may hold more than Enter or Esc when the case shows that the dialog
    // stays open.
    Keys ending;
    int result;
    std::string text;  // the text handed back when result is 0
};

// Where a dialog's field is on the screen.
struct FieldPlace {
    // Screen columns and rows count from 0 at the top left, as the Snapshot calls take them;
    // length is in cells.
    int col;
    int row;
    int length;
};

class TextEntryTest : public DialogTest {
  protected:
    // Runs every case through dialog (which returns its result and leaves the
    // text in out) and checks the field, the cursor and the result.
    void runCases(const std::vector<EditCase>& cases, FieldPlace place,
                  const std::function<int(std::string&)>& dialog) {
        // An ASSERT that fails in here leaves runCases and skips the remaining cases, but the test
        // that called it carries on with its next statement.
        for (const EditCase& c : cases) {
            SCOPED_TRACE(c.name);
            // The expected text must include its trailing blanks, so that cells which should have
            // been cleared are compared too. An 8-cell field holding MY is written as MY and six
            // spaces.
            ASSERT_EQ(c.field.size(), static_cast<size_t>(place.length));
            script(c.typedKeys + c.ending);
            // A marker no case expects as its text: after Esc it must still be there, which proves
            // that a cancelled dialog does not write to out.
            std::string out = "untouched";
            const int result = dialog(out);
            // Guards the lookup below. Had the dialog closed early, say on the second of three
            // typed keys, there would be no screen with index 3 to read.
            ASSERT_GT(waits(), c.typedKeys.size());
            // The screen after the last typed key and before the first ending key. For "my " that
            // is wait(3), where the field shows MY and the cursor is at cell 2.
            const Snapshot& edited = wait(c.typedKeys.size());
            EXPECT_EQ(edited.text(place.col, place.row, place.length), c.field);
            // The colour has to cover the field from end to end, blanks included, not only the
            // cells that hold text.
            EXPECT_TRUE(edited.attrRun(place.col, place.row, place.length, attr(BLACK, LIGHTGRAY)));
            EXPECT_TRUE(edited.cursorShown());
            EXPECT_EQ(edited.video.cursorRow, place.row);
            EXPECT_EQ(edited.video.cursorCol, place.col + c.position);
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(out, c.result == 0 ? c.text : "untouched");
            // Proves that the dialog ended on the last key and not sooner. With the ending Enter,
            // o, k, Enter, a dialog that closed on the first Enter would leave three keys unread.
            EXPECT_EQ(keysTyped(), c.typedKeys.size() + c.ending.size());
            EXPECT_TRUE(platform::cursorHidden());
        }
    }
};

// Cells 30 to 37 of row 19. The paste tests use this place as well, so the window layout is fixed
// here for all of them.
constexpr FieldPlace kNameField = {30, 19, 8};

// Typing overwrites the cell at the cursor and moves on, stopping at the last cell; letters are
// turned to upper case. A space does not advance: it blanks from the cursor to the end, so in "my
// f" the f lands in cell 2, right behind MY.
TEST_F(TextEntryTest, FilenameDialogEditing) {
    // Two traces. Ten letters "abcdefghij" fill cells 0 to 7, then i and j both land in cell 7,
    // leaving ABCDEFGJ. With " X" in the field, Enter finds a blank first cell, keeps the dialog
    // open and puts the cursor back at 0, so y gives YX.
    const std::vector<EditCase> cases = {
        {"leading digit refused", typed("1abc"), "ABC     ", 3, kEnter, 0, "ABC"},
        {"space blanks the rest", typed("my "), "MY      ", 2, kEnter, 0, "MY"},
        {"letter after a space overwrites it", typed("my f"), "MYF     ", 3, kEnter, 0, "MYF"},
        {"space blanks what was typed after", typed("abcdef") + times(kLeft, 4) + typed(" "),
         "AB      ", 2, kEnter, 0, "AB"},
        {"backspace moves left without deleting", typed("abc") + kBs + kBs, "ABC     ", 1,
         typed("x") + kEnter, 0, "AXC"},
        {"backspace stops at the first character", typed("ab") + times(kBs, 5), "AB      ", 0,
         kEnter, 0, "AB"},
        {"del pulls the rest left", typed("abcd") + times(kLeft, 3) + kDel, "ACD     ", 1, kEnter,
         0, "ACD"},
        {"del on the last character", typed("abcdefgh") + kDel, "ABCDEFG ", 7, kEnter, 0,
         "ABCDEFG"},
        {"full field overwrites its last character", typed("abcdefghij"), "ABCDEFGJ", 7, kEnter, 0,
         "ABCDEFGJ"},
        {"right stops at the last character", times(kRight, 10), "        ", 7, kEsc, -1, ""},
        {"apostrophe and digits after the first", typed("'q'1"), "Q'1     ", 3, kEnter, 0, "Q'1"},
        {"punctuation refused", typed("a.b-c\\d:"), "ABCD    ", 4, kEnter, 0, "ABCD"},
        {"function keys ignored", Keys{keys::kF1, keys::kHome, keys::kTab} + typed("z"), "Z       ",
         1, kEnter, 0, "Z"},
        {"enter on an empty field keeps it open",
         {},
         "        ",
         0,
         kEnter + typed("ok") + kEnter,
         0,
         "OK"},
        {"enter on a leading space starts again at the first character", kRight + typed("x"),
         " X      ", 2, kEnter + typed("y") + kEnter, 0, "YX"},
        {"esc", typed("abc"), "ABC     ", 3, kEsc, -1, ""},
    };
    runCases(cases, kNameField,
             [this](std::string& out) { return FilenameDialog(desktop(), out); });
}

// An offered name fills the field with the cursor on its first cell, and nothing is cleared by the
// first letter: x over COPYDISP gives XOPYDISP. Clearing takes a space, which at cell 0 blanks the
// whole field.
TEST_F(TextEntryTest, FilenameDialogStartsWithTheGivenName) {
    const std::vector<EditCase> cases = {
        {"offered name", {}, "COPYDISP", 0, kEnter, 0, "COPYDISP"},
        {"typing over it", typed("x"), "XOPYDISP", 1, kEnter, 0, "XOPYDISP"},
        {"space clears it", typed(" "), "        ", 0, typed("a") + kEnter, 0, "A"},
    };
    runCases(cases, kNameField,
             [this](std::string& out) { return FilenameDialog(desktop(), out, "COPYDISP"); });
    // Longer than the field: the first 8 characters.
    runCases({{"long", {}, "ABCDEFGH", 0, kEnter, 0, "ABCDEFGH"}}, kNameField,
             [this](std::string& out) { return FilenameDialog(desktop(), out, "ABCDEFGHIJ"); });
}

// Looks at the window around the field: prompt lines, frame, colours and bell, taken from the
// screen before the first key.
TEST_F(TextEntryTest, FilenameDialogScreen) {
    script(typed("ab") + kEnter);
    std::string name;
    ASSERT_EQ(FilenameDialog(desktop(), name), 0);
    const Snapshot& s = wait(0);
    EXPECT_EQ(s.text(24, 15, 32), "Please enter the filename in the");
    EXPECT_EQ(s.text(24, 16, 30), "space below.  Press ENTER when");
    EXPECT_EQ(s.text(24, 17, 30), "completed or ESCAPE to cancel.");
    // The 38 cells between the left and right borders of a window 40 wide that starts at column
    // 20.
    EXPECT_TRUE(s.attrRun(21, 15, 38, attr(WHITE, BLACK)));
    EXPECT_EQ(s.attr(20, 14), attr(WHITE, BLACK));
    // The upper left corner of a double-line frame in code page 437.
    EXPECT_EQ(s.text(20, 14, 1), "\xC9");
    // Columns 29 and 38 are the neighbours of the field's cells 30 to 37; both keep the window
    // colour, so the grey bar is exactly eight cells wide.
    EXPECT_EQ(s.attr(29, 19), attr(WHITE, BLACK));
    EXPECT_EQ(s.attr(38, 19), attr(WHITE, BLACK));
    EXPECT_EQ(headless().bells(), 0);
    // Asked after the dialog has returned, for the rectangle its window covered: 40 columns by 7
    // rows from column 20, row 14.
    EXPECT_TRUE(desktopShown(20, 14, 40, 7));
}

// Differs from FilenameDialog in its filter and length: a full stop and a leading digit are taken,
// an apostrophe is not, and there are 12 cells. The shape of the name is not checked, so
// ABCDEFGHIJKN without a full stop is accepted. Space, overwriting and Enter on an empty field
// work as in the shorter field.
TEST_F(TextEntryTest, ImportFilenameDialogEditing) {
    const std::vector<EditCase> cases = {
        {"name with a full stop", typed("data.txt"), "DATA.TXT    ", 8, kEnter, 0, "DATA.TXT"},
        {"leading digit accepted", typed("1a"), "1A          ", 2, kEnter, 0, "1A"},
        {"backslash and colon refused", typed("c:\\in.dat"), "CIN.DAT     ", 7, kEnter, 0,
         "CIN.DAT"},
        {"apostrophe refused", typed("q'1"), "Q1          ", 2, kEnter, 0, "Q1"},
        {"full field", typed("abcdefghijklmn"), "ABCDEFGHIJKN", 11, kEnter, 0, "ABCDEFGHIJKN"},
        {"space blanks the rest", typed("ab.c") + times(kLeft, 2) + typed(" "), "AB          ", 2,
         kEnter, 0, "AB"},
        {"enter on an empty field keeps it open",
         {},
         "            ",
         0,
         kEnter + typed("x") + kEnter,
         0,
         "X"},
        {"esc", typed("a.b"), "A.B         ", 3, kEsc, -1, ""},
    };
    runCases(cases, {30, 19, 12},
             [this](std::string& out) { return ImportFilenameDialog(desktop(), out); });
}

// Makes the text of a whole field of n cells: longer input is cut to its first n characters,
// shorter input is filled up with spaces. The cut matters for the directory that is too long to
// show.
std::string padded(const std::string& s, size_t n) {
    std::string out = s.substr(0, n);
    out.resize(n, ' ');
    return out;
}

// Cells 7 to 69 of row 19, one in from the window's inner edge on the left; the screen test checks
// columns 6 and 70 on either side.
constexpr FieldPlace kPathField = {7, 19, 63};

// Paths keep their case and take punctuation. A space still blanks to the end without moving, but
// one can be left inside a path: after "/my" the space stays at cell 3, the right arrow steps over
// it, and "dir" fills cells 4 to 6, giving "/my dir".
TEST_F(TextEntryTest, PathnameDialogEditing) {
    // Typed after a space, which clears the offered directory first; otherwise its tail could
    // remain behind the punctuation.
    const std::string kPunctuation = "~/!@#$%^&*()-_+={}[]|\\:;\"'<>,.?`";
    const std::string dataDir = "/home/user/calc";
    // The case that edits the end depends on the length of the offered path: "/home/user/" is 11
    // characters, so eleven right arrows put the cursor on the c of calc, and DATA replaces it
    // exactly. Change dataDir and the counts and expected tails must follow.
    const std::vector<EditCase> cases = {
        {"data directory offered",
         {},
         padded("/home/user/calc", 63),
         0,
         kEnter,
         0,
         "/home/user/calc"},
        {"letters keep their case", typed("/tmp/Mixed_Dir-2 "), padded("/tmp/Mixed_Dir-2", 63), 16,
         kEnter, 0, "/tmp/Mixed_Dir-2"},
        {"every punctuation character", typed(" ") + typed(kPunctuation), padded(kPunctuation, 63),
         static_cast<int>(kPunctuation.size()), kEnter, 0, kPunctuation},
        {"editing the end", times(kRight, 11) + typed("DATA "), padded("/home/user/DATA", 63), 15,
         kEnter, 0, "/home/user/DATA"},
        {"a space kept inside the path", typed(" /my") + typed(" ") + kRight + typed("dir"),
         padded("/my dir", 63), 7, kEnter, 0, "/my dir"},
        {"enter on an empty field keeps it open", typed(" "), padded("", 63), 0,
         kEnter + typed("/x") + kEnter, 0, "/x"},
        {"esc", typed("/abc"), padded("/abce/user/calc", 63), 4, kEsc, -1, ""},
    };
    runCases(cases, kPathField,
             [&](std::string& out) { return PathnameDialog(desktop(), out, dataDir); });
}

// An offered directory that is accepted untouched must come back whole, even where the field
// cannot show it all; once edited, the result is what the field holds.
TEST_F(TextEntryTest, PathnameDialogKeepsADataDirectoryWithSpacesOrTooLongToShow) {
    // 5 + 70 + 11 = 86 characters against a field of 63. Untouched, all 86 are returned; after
    // typing "/x" the result is those two characters and the next 61 of the offered path, so the
    // hidden 23 are gone.
    const std::string longDir = "/srv/" + std::string(70, 'd') + "/calc files";
    // Pairs a directory with its cases, since the offered text is fixed for a whole call of
    // runCases.
    struct DirCase {
        std::string dataDir;
        std::vector<EditCase> cases;
    };
    const DirCase dirs[] = {
        {"/home/user/my calc",
         {{"with a space",
           {},
           padded("/home/user/my calc", 63),
           0,
           kEnter,
           0,
           "/home/user/my calc"}}},
        {longDir,
         {{"too long, untouched", {}, padded(longDir, 63), 0, kEnter, 0, longDir},
          {"too long, edited", typed("/x"), "/x" + longDir.substr(2, 61), 2, kEnter, 0,
           "/x" + longDir.substr(2, 61)}}},
    };
    for (const DirCase& d : dirs) {
        runCases(d.cases, kPathField,
                 [&](std::string& out) { return PathnameDialog(desktop(), out, d.dataDir); });
    }
}

// The pathname window is wider than the filename one: its corners at columns 5 and 74 make it 70
// cells wide.
TEST_F(TextEntryTest, PathnameDialogScreen) {
    const std::string dataDir = "/d";
    script(kEnter);
    std::string path;
    ASSERT_EQ(PathnameDialog(desktop(), path, dataDir), 0);
    const Snapshot& s = wait(0);
    EXPECT_EQ(s.text(5, 14, 1), "\xC9");
    EXPECT_EQ(s.text(74, 14, 1), "\xBB");
    EXPECT_EQ(s.text(9, 15, 45), "Please enter the pathname in the space below.");
    EXPECT_EQ(s.text(9, 16, 47), "Press ENTER when completed or ESCAPE to cancel.");
    EXPECT_EQ(s.attr(6, 19), attr(WHITE, BLACK));
    EXPECT_EQ(s.attr(70, 19), attr(WHITE, BLACK));
    EXPECT_TRUE(desktopShown(5, 14, 70, 7));
}

// Cells 18 to 59 of row 19. The length is also that of the returned comment, which is not trimmed.
constexpr FieldPlace kCommentField = {18, 19, 42};

// Here a space is an ordinary character: it overwrites one cell and advances. The result is all 42
// cells with their trailing blanks, and a wholly blank comment is a valid answer, where the name
// and path dialogs would stay open.
TEST_F(TextEntryTest, CommentDialogEditing) {
    const std::string current = "Grouped file of 3 vars";
    // Forty right arrows, then "abcd": a goes into cell 40, b into 41, and c and d overwrite 41,
    // leaving "ad" at the end. In the del case, seven right arrows stop behind "Grouped" and five
    // dels take out " file".
    const std::vector<EditCase> cases = {
        {"current comment offered", {}, padded(current, 42), 0, kEnter, 0, padded(current, 42)},
        {"lower case and embedded spaces kept", typed("My list, (ok) ~!"),
         padded("My list, (ok) ~!3 vars", 42), 16, kEnter, 0, padded("My list, (ok) ~!3 vars", 42)},
        {"a space does not blank the rest", typed(" "), padded(" rouped file of 3 vars", 42), 1,
         kEnter, 0, padded(" rouped file of 3 vars", 42)},
        {"del pulls the rest left", times(kRight, 7) + times(kDel, 5),
         padded("Grouped of 3 vars", 42), 7, kEnter, 0, padded("Grouped of 3 vars", 42)},
        {"full field overwrites its last character", times(kRight, 40) + typed("abcd"),
         padded(current, 40) + "ad", 41, kEnter, 0, padded(current, 40) + "ad"},
        {"blank comment returned whole", times(kDel, 42), std::string(42, ' '), 0, kEnter, 0,
         std::string(42, ' ')},
        {"esc", typed("xyz"), padded("xyzuped file of 3 vars", 42), 3, kEsc, -1, ""},
    };
    runCases(cases, kCommentField,
             [&](std::string& out) { return CommentDialog(desktop(), current, out); });
}

// Unlike a long data directory, a long comment is not handed back whole when left untouched: only
// the 42 characters shown are returned.
TEST_F(TextEntryTest, CommentDialogCutsALongCurrentComment) {
    const std::string current(50, 'c');
    runCases({{"long", {}, std::string(42, 'c'), 0, kEnter, 0, std::string(42, 'c')}},
             kCommentField,
             [&](std::string& out) { return CommentDialog(desktop(), current, out); });
    // A second run, only for the prompt lines; its result does not matter.
    script(kEnter);
    std::string out;
    CommentDialog(desktop(), "", out);
    EXPECT_EQ(wait(0).text(15, 15, 48), "Please enter the new comment in the space below.");
    EXPECT_EQ(wait(0).text(15, 16, 47), "Press ENTER when completed or ESCAPE to cancel.");
}

// The three-digit field of the matrix size dialog, on the screen.
std::string matrixField(const Snapshot& s) {
    // Includes the leading blanks, since numbers are right-aligned: 7 reads as two spaces and 7.
    return s.text(30, 19, 3);
}
// Tells the two steps apart, as ROWS and COLS are asked for in the same window and field.
std::string matrixHeading(const Snapshot& s) {
    return s.text(24, 15, 34);
}

// Follows one session through both steps, with the range error in between.
TEST_F(DialogTest, MatrixSizeDialogRefusesAValueOutOfRange) {
    // Each key moves the wait index on by one: 256 is keys 0 to 2, Enter is 3 and brings up the
    // error box, x is 4 and only closes it, backspace is 5, Enter is 6 and accepts 25, 7 is key 7
    // and the last Enter is 8. Adding a key shifts every wait() index after it.
    script(typed("256") + kEnter + typed("x") + kBs + kEnter + typed("7") + kEnter);
    // Values outside the range, to show that the field starts at 0 whatever the caller passes in.
    int rows = -5;
    int cols = -5;
    ASSERT_EQ(MatrixSizeDialog(desktop(), rows, cols), 0);
    EXPECT_EQ(rows, 25);
    EXPECT_EQ(cols, 7);

    EXPECT_EQ(matrixHeading(wait(0)), "Please enter the number of ROWS in");
    EXPECT_EQ(wait(0).text(24, 16, 34), "the space below.  Press ENTER when");
    EXPECT_EQ(wait(0).text(24, 17, 30), "completed or ESCAPE to cancel.");
    EXPECT_EQ(matrixField(wait(0)), "  0");
    EXPECT_TRUE(wait(0).attrRun(30, 19, 3, attr(BLACK, LIGHTGRAY)));
    EXPECT_TRUE(wait(0).cursorShown());
    // The last of the cells 30 to 32: digits enter at the right and push the others left, so the
    // cursor waits there.
    EXPECT_EQ(wait(0).video.cursorCol, 32);
    EXPECT_EQ(wait(0).video.cursorRow, 19);
    EXPECT_EQ(matrixField(wait(1)), "  2");
    EXPECT_EQ(matrixField(wait(2)), " 25");
    EXPECT_EQ(matrixField(wait(3)), "256");

    // The range box over the dialog, in the error box window.
    const Snapshot& refused = wait(4);
    EXPECT_EQ(refused.text(23, 15, 31), "ERROR in the number of elements");
    EXPECT_EQ(refused.text(23, 16, 32), "input.  Valid range is 1 to 255.");
    EXPECT_EQ(refused.attr(23, 16), attr(WHITE, desktop().colours.RED));
    EXPECT_FALSE(refused.cursorShown());
    // One bell for the refused value, counted over the whole session; accepting 25 and 7 adds
    // none.
    EXPECT_EQ(headless().bells(), 1);

    // The refused number stays in the field to be corrected, and the x that closed the box is not
    // taken as input: one backspace turns 256 into 25.
    EXPECT_EQ(matrixField(wait(5)), "256");
    EXPECT_TRUE(wait(5).cursorShown());
    EXPECT_EQ(matrixHeading(wait(5)), "Please enter the number of ROWS in");
    EXPECT_EQ(matrixField(wait(6)), " 25");

    // The second step starts again from 0 and not from the rows just entered.
    EXPECT_EQ(matrixHeading(wait(7)), "Please enter the number of COLS in");
    EXPECT_EQ(matrixField(wait(7)), "  0");
    EXPECT_EQ(matrixField(wait(8)), "  7");
    EXPECT_TRUE(platform::cursorHidden());
    EXPECT_TRUE(desktopShown(20, 14, 40, 7));
}

// The field works as a number and not as text: a new digit is added on the right, and backspace
// and del both remove the rightmost one.
TEST_F(DialogTest, MatrixSizeDialogFieldEditing) {
    struct FieldCase {
        const char* name;
        std::vector<uint16_t> keys;
        const char* field;
    };
    // With 1234, the fourth digit pushes the 1 out and leaves 234. An emptied field shows 0, and a
    // digit typed onto that 0 replaces it, so "00" is still a single 0.
    const FieldCase cases[] = {
        {"a zero replaces the zero", typed("00"), "  0"},
        {"leftmost digit lost", typed("1234"), "234"},
        {"backspace to empty shows 0", typed("12") + kBs + kBs + kBs, "  0"},
        {"del removes the last digit", typed("105") + kDel, " 10"},
        {"zero after a digit", typed("10"), " 10"},
        {"other keys ignored", typed("a- ") + Keys{keys::kLeft, keys::kF2} + typed("4"), "  4"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Esc ends each case, so the field can be read even where its value could not be
        // confirmed, such as 0.
        script(c.keys + kEsc);
        int rows = 9;
        int cols = 9;
        EXPECT_EQ(MatrixSizeDialog(desktop(), rows, cols), -1);
        // The screen after the case's last key, while the dialog waits for the Esc.
        EXPECT_EQ(matrixField(wait(c.keys.size())), c.field);
        // Cancelling leaves both of the caller's numbers as they were.
        EXPECT_EQ(rows, 9);
        EXPECT_EQ(cols, 9);
    }
}

// Both ends of the range are accepted, and a cancelled dialog gives back nothing, whichever step
// it was in.
TEST_F(DialogTest, MatrixSizeDialogLimitsAndEsc) {
    struct SizeCase {
        const char* name;
        std::vector<uint16_t> keys;
        int result;
        int rows;
        int cols;
        int bells;
    };
    // In the zero case, Enter on the initial 0 brings the error box, x closes it, and 3 replaces
    // the 0. In the last case 12 has already been confirmed when Esc comes in the cols step, yet
    // rows stays 0: the sizes are handed over only when both are complete.
    const SizeCase cases[] = {
        {"1 and 255", typed("1") + kEnter + typed("255") + kEnter, 0, 1, 255, 0},
        {"zero refused", kEnter + typed("x") + typed("3") + kEnter + typed("4") + kEnter, 0, 3, 4,
         1},
        {"leading zeros", typed("007") + kEnter + typed("010") + kEnter, 0, 7, 10, 0},
        {"esc in the rows step", kEsc, -1, 0, 0, 0},
        {"esc in the cols step", typed("12") + kEnter + typed("3") + kEsc, -1, 0, 0, 0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The count runs on from case to case, so each case compares the difference.
        const int bellsBefore = headless().bells();
        script(c.keys);
        int rows = 0;
        int cols = 0;
        EXPECT_EQ(MatrixSizeDialog(desktop(), rows, cols), c.result);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(cols, c.cols);
        // No key may be left over: an error box that failed to appear, or a step that closed
        // early, would change the count.
        EXPECT_EQ(keysTyped(), c.keys.size());
        EXPECT_EQ(headless().bells() - bellsBefore, c.bells);
        // Checked after Esc as well as after success, so each way out has to leave the window at
        // this level.
        EXPECT_EQ(desktop().InputBoxWindow->level, 0);
        EXPECT_TRUE(platform::cursorHidden());
    }
}

// Typing ahead and pasting. A terminal delivers keys in bursts (a fast
// typist, a slow link, a paste into a terminal that does not mark pastes):
// the text fields keep every key of a burst, while menus and boxes still drop
// keys typed before they ask.
struct DialogUnderTest {
    // Looked up by the burst and paste cases, which must spell it exactly as in textDialogs to run
    // at all.
    const char* name;
    FieldPlace place;
    std::function<int(std::string&)> run;
};

// The offered texts are part of what the cases expect: "New text" typed over "old comment" leaves
// its last three letters and gives "New textent". The lambdas hold desktop by reference, so the
// list must not outlive it.
std::vector<DialogUnderTest> textDialogs(Desktop& desktop) {
    return {
        {"FilenameDialog", kNameField,
         [&desktop](std::string& out) { return FilenameDialog(desktop, out); }},
        {"ImportFilenameDialog",
         {30, 19, 12},
         [&desktop](std::string& out) { return ImportFilenameDialog(desktop, out); }},
        {"PathnameDialog", kPathField,
         [&desktop](std::string& out) { return PathnameDialog(desktop, out, "/offered/dir"); }},
        {"CommentDialog", kCommentField,
         [&desktop](std::string& out) { return CommentDialog(desktop, "old comment", out); }},
    };
}

TEST_F(TextEntryTest, KeysTypedAheadInOneBurstReachTheField) {
    struct Case {
        const char* dialog;
        std::string burst;  // typed all at once, before the field asks
        std::string entered;
    };
    // The \r at the end of each burst is the Enter that closes the dialog. The path burst opens
    // with a space to clear "/offered/dir" before the new path is entered.
    const Case cases[] = {
        {"FilenameDialog", "fromcalc\r", "FROMCALC"},
        // Sixteen characters: the field keeps eight, the last one overwritten.
        {"FilenameDialog", "fromcalculator16\r", "FROMCAL6"},
        {"ImportFilenameDialog", "data.txt\r", "DATA.TXT"},
        {"PathnameDialog", " /srv/My_Calc\r", "/srv/My_Calc"},
        {"CommentDialog", "New text\r", padded("New textent", 42)},
    };
    for (const Case& c : cases) {
        for (const DialogUnderTest& d : textDialogs(desktop())) {
            if (std::string(d.name) != c.dialog) continue;
            SCOPED_TRACE(c.dialog + (": " + c.burst));
            // No scripted keys at all: the dialog has to finish on the burst alone, which the
            // check for zero waits confirms.
            script({});
            headless().pushTypedText(c.burst);
            std::string out = "untouched";
            EXPECT_EQ(d.run(out), 0);
            EXPECT_EQ(out, c.entered);
            EXPECT_EQ(waits(), 0u) << "the dialog had to wait for keys it had been given";
        }
    }
}

// A marked paste replaces the field from the editing position to its end:
// its characters go through the same filter and case as typed ones, the
// field is filled no further than its last cell (the rest of the paste is
// dropped, where typing would overwrite the last cell), and what the paste
// leaves after itself is blanked. Its Enter, Esc, Tab and Backspace are
// characters the field refuses, so the dialog stays open until Enter is
// typed; the terminal marks pastes all the while.
TEST_F(TextEntryTest, APasteReplacesTheFieldFromTheCursorAndNeverEndsTheDialog) {
    // Holds both the field and the result, because they differ: names and paths come back without
    // trailing blanks, comments with them.
    struct Case {
        const char* dialog;
        std::string paste;
        std::string field;  // the whole field after the paste
        std::string entered;
    };
    // The closing Z shows which rule applied: typed, it would end up in the last cell; pasted, it
    // is dropped with the rest, so only q remains.
    const std::string q70 = std::string(70, 'q') + "Z";
    // The literals are split after \x1b because e and f are hex digits and would be read as part
    // of the escape. In "1'x.y z" the filename field refuses 1 and the apostrophe while it is
    // still at its first cell, then the full stop and the space, leaving XYZ; the import field
    // takes the 1 and the full stop and gives 1X.YZ.
    const Case cases[] = {
        {"FilenameDialog", "fromcalculator16", "FROMCALC", "FROMCALC"},
        {"FilenameDialog",
         "ab\rcd\x1b"
         "ef\tgh",
         "ABCDEFGH", "ABCDEFGH"},
        {"FilenameDialog", "1'x.y z", "XYZ     ", "XYZ"},
        {"FilenameDialog", "/home/user/My Data\x08!", "HOMEUSER", "HOMEUSER"},
        {"FilenameDialog", q70, "QQQQQQQQ", "QQQQQQQQ"},
        {"ImportFilenameDialog", "fromcalculator16", "FROMCALCULAT", "FROMCALCULAT"},
        {"ImportFilenameDialog", "1'x.y z", "1X.YZ       ", "1X.YZ"},
        {"ImportFilenameDialog", "/home/user/My Data\x08!", "HOMEUSERMYDA", "HOMEUSERMYDA"},
        {"PathnameDialog", "fromcalculator16", padded("fromcalculator16", 63), "fromcalculator16"},
        {"PathnameDialog", "/x", padded("/x", 63), "/x"},
        {"PathnameDialog", "/home/user/My Data\x08!", padded("/home/user/MyData!", 63),
         "/home/user/MyData!"},
        {"PathnameDialog", q70, std::string(63, 'q'), std::string(63, 'q')},
        {"CommentDialog", "new", padded("new", 42), padded("new", 42)},
        {"CommentDialog",
         "ab\rcd\x1b"
         "ef\tgh",
         padded("abcdefgh", 42), padded("abcdefgh", 42)},
        {"CommentDialog", "/home/user/My Data\x08!", padded("/home/user/My Data!", 42),
         padded("/home/user/My Data!", 42)},
        {"CommentDialog", q70, std::string(42, 'q'), std::string(42, 'q')},
        // Nothing the field takes: the field as offered.
        {"CommentDialog", "\r\t\x1b", padded("old comment", 42), padded("old comment", 42)},
        {"PathnameDialog", "\r", padded("/offered/dir", 63), "/offered/dir"},
    };
    for (const Case& c : cases) {
        for (const DialogUnderTest& d : textDialogs(desktop())) {
            if (std::string(d.name) != c.dialog) continue;
            SCOPED_TRACE(std::string(d.name) + ": " + c.paste);
            // The paste arrives while the field waits; Enter is typed after.
            script(kEnter);
            headless().pushPaste(c.paste);
            std::string out;
            ASSERT_EQ(d.run(out), 0);
            // The paste is taken in before the first wait, so exactly one wait, for the typed
            // Enter, is right. An Enter from the paste that closed the dialog would leave none.
            ASSERT_EQ(waits(), 1u) << "the paste ended the dialog";
            EXPECT_EQ(wait(0).text(d.place.col, d.place.row, d.place.length), c.field);
            EXPECT_EQ(out, c.entered);
            EXPECT_TRUE(headless().bracketedPaste()) << "marked pastes switched off by the field";
        }
    }
}

// The cases: a paste over the offered name keeps nothing of its old
// tail; pasted into the middle of a comment it replaces the rest; the
// cursor stands after the pasted text.
TEST_F(TextEntryTest, APasteOverAnOfferedTextKeepsNothingOfItsTail) {
    script(kEnter);
    headless().pushPaste("SHOT1");
    std::string name;
    ASSERT_EQ(FilenameDialog(desktop(), name, "COPYDISP"), 0);
    EXPECT_EQ(wait(0).text(kNameField.col, kNameField.row, kNameField.length), "SHOT1   ");
    // Five characters pasted at cell 0 put the cursor at cell 5, column 35.
    EXPECT_EQ(wait(0).video.cursorCol, kNameField.col + 5);
    EXPECT_EQ(name, "SHOT1");

    // F1, which the field ignores, lets the screen be seen after the paste.
    script(times(kRight, 4) + Keys{keys::kF1} + kEnter, [&](size_t i) {
        if (i == 4) headless().pushPaste("news");
    });
    // Four right arrows bring the cursor behind "old ", and the paste goes in there: "news" fills
    // cells 4 to 7, and "ent here" disappears. Wait 5 follows the four arrows and F1, with the
    // cursor at cell 8.
    std::string comment;
    ASSERT_EQ(CommentDialog(desktop(), "old comment here", comment), 0);
    EXPECT_EQ(comment, padded("old news", 42));
    EXPECT_EQ(wait(5).video.cursorCol, kCommentField.col + 8);
}

// Characters code page 437 holds beyond ASCII (the decoder gives their
// bytes, typed or pasted) enter the comment, which is the PC's own text; the
// name and path fields, whose text names files, refuse them as before.
TEST_F(TextEntryTest, CodePage437CharactersEnterTheCommentOnly) {
    // In code page 437, 0x82 is e acute, 0x9C the pound sign and 0xE0 alpha. The literal is broken
    // after \x9C because the 5 that follows would otherwise be read as another hex digit.
    const std::string cafe =
        "Caf\x82 r\x82"
        "sum\x82 \x9C"
        "5 \xE0";
    script(kEnter);
    headless().pushPaste(cafe);
    std::string comment;
    ASSERT_EQ(CommentDialog(desktop(), "", comment), 0);
    EXPECT_EQ(comment, padded(cafe, 42));

    // Typed: key words with the byte and no scan code. 0xE0 with no scan
    // code is alpha, not a grey key.
    script(Keys{0x0081, 0x00E0, 0x009C} + typed("x") + kEnter);
    ASSERT_EQ(CommentDialog(desktop(), "", comment), 0);
    EXPECT_EQ(comment, padded("\x81\xE0\x9C"
                              "x",
                              42));

    // The same paste for the three fields that refuse these bytes. Only the refused characters
    // fall out and the rest closes up, so the result is CAFRSUM, or Cafrsum in the path field,
    // which keeps case.
    struct Refusing {
        const char* what;
        std::function<int16_t(std::string&)> run;
        std::string entered;
    };
    const Refusing refusing[] = {
        {"FilenameDialog", [this](std::string& out) { return FilenameDialog(desktop(), out); },
         "CAFRSUM"},
        {"ImportFilenameDialog",
         [this](std::string& out) { return ImportFilenameDialog(desktop(), out); }, "CAFRSUM"},
        {"PathnameDialog",
         [this](std::string& out) { return PathnameDialog(desktop(), out, "/d"); }, "Cafrsum"},
    };
    for (const Refusing& r : refusing) {
        SCOPED_TRACE(r.what);
        script(kEnter);
        headless().pushPaste(
            "Caf\x82r\x82"
            "sum\x82");
        std::string out;
        ASSERT_EQ(r.run(out), 0);
        EXPECT_EQ(out, r.entered);
    }
}

// The pasted \r must not close the dialog, so the path is seen in the field before the typed Enter
// returns it.
TEST_F(TextEntryTest, PastedPathReadBackFromTheField) {
    script(kEnter);
    // A space first blanks the offered path, as when typed.
    headless().pushPaste(" /srv/Calc-Files/2024\r");
    std::string path;
    ASSERT_EQ(PathnameDialog(desktop(), path, "/offered"), 0);
    EXPECT_EQ(wait(0).text(kPathField.col, kPathField.row, kPathField.length),
              padded("/srv/Calc-Files/2024", 63));
    EXPECT_EQ(path, "/srv/Calc-Files/2024");
}

// Only digits of a paste count: from "1x2\r" the field takes 1 and 2 and shows 12, and the pasted
// Enter does not confirm it.
TEST_F(DialogTest, MatrixSizeDialogKeepsTypedAheadKeysAndTakesPastedDigits) {
    // Rows pasted with a stray letter and Enter in it, confirmed by a typed
    // Enter; the columns typed ahead in one burst before their step shows.
    script(kEnter);
    headless().pushPaste("1x2\r");
    int rows = 0;
    int cols = 0;
    // The feeder can be called many times while COLS is on the screen; this flag makes it push the
    // burst once.
    bool burstTyped = false;
    // Watches video memory for the second heading, so that 34 and its Enter go to the columns and
    // not to the rows field, which is still open at the start.
    headless().setPollFeeder([&](platform::HeadlessTerminal& t) {
        if (!burstTyped && Snapshot{platform::videoMemory()}.shows("number of COLS")) {
            burstTyped = true;
            t.pushTypedText("34\r");
        }
    });
    ASSERT_EQ(MatrixSizeDialog(desktop(), rows, cols), 0);
    // The feeder refers to a local variable of this test, so it is removed before that variable
    // goes away.
    headless().setPollFeeder(nullptr);
    EXPECT_EQ(matrixField(wait(0)), " 12");
    EXPECT_EQ(rows, 12);
    EXPECT_EQ(cols, 34);
    EXPECT_TRUE(headless().bracketedPaste());
}

// The opposite of the text fields: an answer given before the question is on the screen must not
// count.
TEST_F(DialogTest, BoxesAndChoiceDialogsStillDropKeysTypedAhead) {
    struct Case {
        const char* what;
        std::function<int()> box;
        int answer;  // the result of the key typed once the box shows
    };
    // The answers are those for Esc, and each differs from what the early keys could bring where
    // the box has a choice: FileExistsDialog must give Skip, although the early o stands for
    // OVERWRITE and remembered starts as Overwrite.
    const Case cases[] = {
        {"NoFilesBox", [this] { return NoFilesBox(desktop()); }, 0},
        {"PrinterNotReadyBox", [this] { return PrinterNotReadyBox(desktop()); }, -1},
        {"FileExistsDialog",
         [this] {
             ConflictChoice remembered = ConflictChoice::Overwrite;
             return static_cast<int>(FileExistsDialog(desktop(), "DATA.47g", remembered));
         },
         static_cast<int>(ConflictChoice::Skip)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Typed ahead: a key that would confirm (Enter, O for OVERWRITE), and
        // a paste with Enter in it. The box must wait for the Esc typed later.
        script(kEsc);
        headless().pushTypedText("\ro");
        headless().pushPaste("\r\r");
        EXPECT_EQ(c.box(), c.answer);
        // One wait and one key: the box asked once, and only the scripted Esc answered it. If an
        // early Enter had been taken, the box would have closed without waiting.
        EXPECT_EQ(waits(), 1u);
        EXPECT_EQ(keysTyped(), 1u);
        EXPECT_TRUE(headless().bracketedPaste()) << "pastes not marked while a box asks";
    }
}

}  // namespace
}  // namespace korvex::ui
