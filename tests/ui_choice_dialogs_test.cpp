// The choice dialogs: letters, Esc, Enter on the highlight, wrap-around, the
// remembered choice and the layout, read back from the screen model.
#include <functional>
#include <string>
#include <vector>

#include "tests/support/dialog_fixture.h"
#include "ui/choice_dialogs.h"

namespace korvex::ui {
namespace {

using dialog_test::DialogTest;
using dialog_test::Snapshot;
using dialog_test::typed;
using dialog_test::operator+;
namespace keys = platform::keys;
using Keys = std::vector<uint16_t>;

// Plays scripted keys into the five choice dialogs and checks the answer, the highlight, the
// remembered choice and the layout. allDialogs describes the dialogs as data, so that several
// tests run the same steps over each of them. A test scripts the keys first and then opens the
// dialog, which runs until a key closes it. Afterwards wait(n) is the screen as it stood when the
// dialog waited for key n, counted from 0 for the latest script. The remembered choices live in
// the fixture and carry over from one opening to the next until a test resets them.
const Keys kUp = {keys::kUp};
const Keys kDown = {keys::kDown};
const Keys kEnter = {keys::kEnter};
const Keys kEsc = {keys::kEsc};

// The row counts from the top of the box and markIndex from the start of the text: in " A TIFF
// File." index 3 is the T. The blanks around the text belong to it, because the highlight covers
// them.
struct Option {
    int row;
    int markIndex;
    std::string text;
    int result;
};

// Results and remembered choices as the numbers of the dialogs' options.
template <typename Choice>
int number(Choice c) {
    // Turns the differing choice types into int, so that one std::function signature fits every
    // dialog.
    return static_cast<int>(c);
}

// The closures open the dialog and read its remembered choice. Options stand in the order in which
// the highlight moves through them, and escResult need not be the result of one of them.
struct Dialog {
    const char* name;
    std::function<int()> open;
    std::function<int()> remembered;
    int initial;  // the remembered choice at the start of the run
    bool beeps;
    std::vector<Option> options;
    int escResult;
};

// The closures hold references to the desktop and to the remembered choices, so both must outlive
// the returned table. A reset of the choices is seen by the closures without building the table
// again.
std::vector<Dialog> allDialogs(Desktop& desktop, RememberedChoices& r) {
    return {
        {"FileExists",
         [&desktop, &r] { return number(FileExistsDialog(desktop, "DATA.47G", r.fileExists)); },
         [&desktop, &r] { return number(r.fileExists); },
         0,
         true,
         {{2, 1, " OVERWRITE the existing file. ", 0},
          {3, 1, " RENAME the file.             ", 1},
          {4, 1, " SKIP, discard the data.      ", 2},
          {5, 1, " EXIT, quit saving files.     ", 3}},
         2},
        {"ImportKind",
         [&desktop, &r] { return number(ImportKindDialog(desktop, r.importKind)); },
         [&desktop, &r] { return number(r.importKind); },
         0,
         false,
         {{2, 14, " Convert to a LIST file.         ", 0},
          {3, 14, " Convert to a VECTOR file.       ", 1},
          {4, 14, " Convert to a MATRIX file.       ", 2},
          {5, 1, " EXIT, cancel Import.            ", 3}},
         3},
        {"PrtScrnSave",
         [&desktop, &r] { return number(PrtScrnSaveDialog(desktop, r.prtScrnSave)); },
         [&desktop, &r] { return number(r.prtScrnSave); },
         0,
         false,
         {{3, 3, " A TIFF File.                ", 0},
          {4, 4, " An EPS File.                ", 1},
          {5, 1, " SKIP, discard the data.     ", 2}},
         2},
        {"ImportNumberKind",
         [&desktop, &r] { return number(ImportNumberKindDialog(desktop, r.importNumberKind)); },
         [&desktop, &r] { return number(r.importNumberKind); },
         0,
         false,
         {{3, 1, " REAL Numbers.                   ", 0},
          {4, 1, " COMPLEX Numbers.                ", 1},
          {5, 1, " EXIT, cancel Import.            ", 2}},
         3},
        {"BadFilename",
         [&desktop, &r] {
             // The answers share their numbers with FileExists but there is no option 0, so the
             // options run from 1 to 3 and the remembered choice starts at 1, RENAME.
             return number(BadFilenameDialog(desktop, bad_name::kReserved, "SIN", r.badFilename));
         },
         [&desktop, &r] { return number(r.badFilename); },
         1,
         true,
         {{3, 1, " RENAME the file.             ", 1},
          {4, 1, " SKIP, discard the data.      ", 2},
          {5, 1, " EXIT, quit saving files.     ", 3}},
         2},
    };
}

// Screen cell of the top left corner of the box. Options start four columns further in, at 24, so
// an option with row 2 is read at (24, 16).
constexpr int kLeft = 20;
constexpr int kTop = 14;

class ChoiceTest : public DialogTest {
  protected:
    // What a screen that asks keeps for its dialogs.
    RememberedChoices remembered_;
    // Assigns into the same object, which keeps the references in the dialog table valid.
    void resetRememberedChoices() { remembered_ = {}; }

    // The option shown highlighted, or -1 when none or more than one is.
    int highlighted(const Snapshot& s, const Dialog& d) const {
        int found = -1;
        for (size_t i = 0; i < d.options.size(); ++i) {
            const Option& o = d.options[i];
            // The whole width of the option must be in the highlight colours. A marked letter has
            // the same colours but covers one cell, so it does not count.
            if (s.attrRun(kLeft + 4, kTop + o.row, static_cast<int>(o.text.size()),
                          attr(BLACK, LIGHTGRAY))) {
                // A second highlighted option gives -1, which makes a highlight that was not taken
                // away fail the comparison.
                if (found >= 0) return -1;
                found = static_cast<int>(i);
            }
        }
        return found;
    }

    // Every option at its place; the plain ones LIGHTGRAY on BLACK with the
    // marked letter BLACK on LIGHTGRAY.
    void expectOptions(const Snapshot& s, const Dialog& d, int highlight) const {
        for (size_t i = 0; i < d.options.size(); ++i) {
            const Option& o = d.options[i];
            const int col = kLeft + 4;
            const int row = kTop + o.row;
            const int len = static_cast<int>(o.text.size());
            EXPECT_EQ(s.text(col, row, len), o.text);
            // The highlighted option has no plain cells to compare; its colours are checked by the
            // call after the loop, along with its being the only one.
            if (static_cast<int>(i) == highlight) continue;
            for (int c = 0; c < len; ++c) {
                const uint8_t want =
                    c == o.markIndex ? attr(BLACK, LIGHTGRAY) : attr(LIGHTGRAY, BLACK);
                EXPECT_EQ(s.attr(col + c, row), want) << o.text << " at " << c;
            }
        }
        EXPECT_EQ(highlighted(s, d), highlight);
    }
};

TEST_F(ChoiceTest, LettersEscAndEnterGiveTheirResults) {
    for (const Dialog& d : allDialogs(desktop(), remembered_)) {
        SCOPED_TRACE(d.name);
        struct KeyCase {
            Keys keys;
            int result;
        };
        std::vector<KeyCase> cases;
        for (const Option& o : d.options) {
            const char letter = o.text[static_cast<size_t>(o.markIndex)];
            // The marked letters are capitals, so adding 32 gives the small letter in ASCII: O is
            // 79 and o is 111.
            cases.push_back({typed(std::string(1, letter)), o.result});
            cases.push_back({typed(std::string(1, static_cast<char>(letter + 32))), o.result});
        }
        cases.push_back({kEsc, d.escResult});
        for (const KeyCase& c : cases) {
            // Every key case starts from the initial choices, since the answer before it has been
            // remembered.
            resetRememberedChoices();
            // The bell count runs on through the cases, so the difference is taken.
            const int bellsBefore = headless().bells();
            // Keys of no meaning first: they change nothing.
            script(typed("zq9") + Keys{keys::kF1, keys::kLeft} + c.keys);
            EXPECT_EQ(d.open(), c.result) << "key " << c.keys[0];
            // Three letters and two special keys come before the key under test. The count shows
            // that the dialog read past them and closed on the last key.
            EXPECT_EQ(keysTyped(), 5 + c.keys.size());
            // At most one bell for a whole run, so the five ignored keys must not ring it.
            EXPECT_EQ(headless().bells() - bellsBefore, d.beeps ? 1 : 0);
            // After the answer the window is off the screen and the desktop shows again where the
            // box was.
            EXPECT_EQ(desktop().ChoiceBoxWindow->level, 0);
            EXPECT_TRUE(desktopShown(kLeft, kTop, 40, 7));
        }
        // Enter as the first key takes the option highlighted at the start, which must be the
        // initial one.
        resetRememberedChoices();
        script(kEnter);
        EXPECT_EQ(d.open(), d.initial);
    }
}

TEST_F(ChoiceTest, UpAndDownWrapAround) {
    for (const Dialog& d : allDialogs(desktop(), remembered_)) {
        SCOPED_TRACE(d.name);
        const int n = static_cast<int>(d.options.size());
        resetRememberedChoices();
        // Up from the first option goes to the last, down from the last to the
        // first.
        script(kUp + kDown + kDown + kEnter);
        // The highlight goes from 0 to n - 1, back to 0 and on to 1, where Enter takes it.
        EXPECT_EQ(d.open(), d.options[1].result);
        // One wait for each of the four keys. The test stops here if there are fewer, as the
        // screens up to wait(3) are read next.
        ASSERT_EQ(waits(), 4u);
        expectOptions(wait(0), d, 0);
        expectOptions(wait(1), d, n - 1);
        expectOptions(wait(2), d, 0);
        expectOptions(wait(3), d, 1);
    }
}

TEST_F(ChoiceTest, TheLastChoiceIsHighlightedNextTime) {
    for (const Dialog& d : allDialogs(desktop(), remembered_)) {
        SCOPED_TRACE(d.name);
        resetRememberedChoices();
        EXPECT_EQ(d.remembered(), d.initial);
        for (size_t i = 0; i < d.options.size(); ++i) {
            const Option& o = d.options[i];
            // Choosing by letter stores the result; the second opening below has no key but Enter,
            // so its answer can come only from what was remembered.
            script(typed(std::string(1, o.text[static_cast<size_t>(o.markIndex)])));
            d.open();
            EXPECT_EQ(d.remembered(), o.result);
            script(kEnter);
            EXPECT_EQ(d.open(), o.result);
            // The first screen must already have the highlight on the remembered option, before a
            // key is read.
            expectOptions(wait(0), d, static_cast<int>(i));
        }
    }
}

TEST_F(ChoiceTest, FileExistsOffersRenameAfterRenameAndSkipsAtOnce) {
    script(typed("r"));
    EXPECT_EQ(FileExistsDialog(desktop(), "DATA.47G", remembered_.fileExists),
              ConflictChoice::Rename);
    script(typed("s"));
    EXPECT_EQ(FileExistsDialog(desktop(), "DATA.47G", remembered_.fileExists),
              ConflictChoice::Skip);
    // Row 17 is the RENAME option, row 3 of the box. The letter s then chose SKIP from there
    // without moving the highlight first.
    EXPECT_TRUE(wait(0).attrRun(24, 17, 30, attr(BLACK, LIGHTGRAY)));
    EXPECT_EQ(wait(0).text(24, 17, 18), " RENAME the file. ");
}

TEST_F(ChoiceTest, EscInImportNumberKindRemembersExit) {
    script(kEsc);
    // Esc answers Back, which is 3 and not among the options, but leaves Exit, 2, as the
    // remembered choice. The caller can so tell Esc from a chosen EXIT, while the next opening has
    // an option to highlight.
    EXPECT_EQ(ImportNumberKindDialog(desktop(), remembered_.importNumberKind),
              NumberKindChoice::Back);
    EXPECT_EQ(remembered_.importNumberKind, NumberKindChoice::Exit);
    script(kEnter);
    EXPECT_EQ(ImportNumberKindDialog(desktop(), remembered_.importNumberKind),
              NumberKindChoice::Exit);
    // Row 19 is the EXIT option, row 5 of the box.
    EXPECT_TRUE(wait(0).attrRun(24, 19, 33, attr(BLACK, LIGHTGRAY)));
}

TEST_F(ChoiceTest, BadFilenameCyclesAmongItsThreeOptions) {
    // Opens on RENAME; up goes to EXIT.
    script(kUp + kEnter);
    // RENAME is the first option here, so one step up wraps to the last.
    EXPECT_EQ(BadFilenameDialog(desktop(), bad_name::kReserved, "SIN", remembered_.badFilename),
              ConflictChoice::Exit);
    EXPECT_TRUE(wait(0).attrRun(24, 17, 30, attr(BLACK, LIGHTGRAY)));
    // Row 16 holds the second heading line, and blanks after it. In FileExists the OVERWRITE
    // option stands on this row, and nothing of it may show here.
    EXPECT_EQ(wait(0).text(23, 16, 30), "name." + std::string(25, ' '));
}

TEST_F(ChoiceTest, HeadingsAtTheirPlaces) {
    // Rows and columns count from the corner of the box. The entry in cols at an index belongs to
    // the line at the same index, so the two lists need the same length.
    struct HeadingCase {
        const char* name;
        std::function<int()> open;
        std::vector<std::pair<int, std::string>> lines;  // (row, text) from column 2 or as given
        std::vector<int> cols;
    };
    const HeadingCase cases[] = {
        {"FileExists",
         [this] {
             return number(FileExistsDialog(desktop(), "COPYDISP.TIF", remembered_.fileExists));
         },
         {{1, "File  COPYDISP.TIF  already exists."}},
         {2}},
        {"ImportKind",
         [this] { return number(ImportKindDialog(desktop(), remembered_.importKind)); },
         {{1, "Import an ASCII Delimited text file"}},
         {2}},
        {"PrtScrnSave",
         [this] { return number(PrtScrnSaveDialog(desktop(), remembered_.prtScrnSave)); },
         {{1, "Save the PrtScrn data to:"}},
         {4}},
        {"ImportNumberKind",
         [this] { return number(ImportNumberKindDialog(desktop(), remembered_.importNumberKind)); },
         {{1, "The Import data is stored as"}},
         {4}},
        {"reserved",
         [this] {
             return number(
                 BadFilenameDialog(desktop(), bad_name::kReserved, "SIN", remembered_.badFilename));
         },
         {{1, "The filename  SIN  is a reserved"}, {2, "name."}},
         {2, 3}},
        {"invalid",
         [this] {
             return number(BadFilenameDialog(desktop(), bad_name::kInvalidCharacters, "A'B",
                                             remembered_.badFilename));
         },
         {{1, "The filename  A'B  contains "}, {2, "invalid characters."}},
         {2, 3}},
        {"no letter",
         [this] {
             return number(BadFilenameDialog(desktop(), bad_name::kNoLeadingLetter, "12345678",
                                             remembered_.badFilename));
         },
         {{1, "The Filename  12345678  doesn't begin"}, {2, "with an alpha character."}},
         {2, 3}},
    };
    for (const HeadingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Esc closes the dialog on its first key, so wait(0) is the screen to read. What Esc
        // leaves remembered carries over to later cases, which compare headings and not
        // highlights.
        script(kEsc);
        c.open();
        for (size_t i = 0; i < c.lines.size(); ++i) {
            const auto& [row, text] = c.lines[i];
            const int col = kLeft + c.cols[i];
            EXPECT_EQ(wait(0).text(col, kTop + row, static_cast<int>(text.size())), text);
            EXPECT_TRUE(wait(0).attrRun(col, kTop + row, static_cast<int>(text.size()),
                                        attr(WHITE, BLACK)));
        }
        EXPECT_EQ(wait(0).text(kLeft, kTop, 1), "\xC9");
        EXPECT_EQ(wait(0).attr(kLeft, kTop), attr(WHITE, BLACK));
    }
}

TEST_F(ChoiceTest, LongNameLeavesTheBoxIntact) {
    script(kEsc);
    FileExistsDialog(desktop(), "/a/very/long/directory/name/COPYDISP.TIF", remembered_.fileExists);
    const Snapshot& s = wait(0);
    // From column 22 to the last inside column, 58, there are 37 cells: "File" with its two blanks
    // takes 6 and leaves 31 for the name, which is cut there.
    EXPECT_EQ(s.text(22, 15, 37), "File  /a/very/long/directory/name/COP");
    EXPECT_EQ(s.text(59, 15, 1), "\xBA");
    // The cell just right of the frame must still belong to the desktop, so the text has not run
    // out of the window.
    EXPECT_TRUE(desktopShown(s, 60, 15, 1, 1));
    // The rest of the name must not wrap onto the row of the first option either.
    EXPECT_EQ(s.text(21, 16, 38), "    OVERWRITE the existing file.      ");
}

}  // namespace
}  // namespace korvex::ui
