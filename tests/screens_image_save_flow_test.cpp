// Saving a display picture through the image-save flow, headless on the
// program's own start-up: the files written, the dialogs of a name that is
// taken, names that are no regular file, and failures of the file layer.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/eps_writer.h"
#include "export/tiff_writer.h"
#include "link/screen_image.h"
#include "platform/files/dos_file.h"
#include "platform/terminal/keyboard.h"
#include "screens/image_save_flow.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/screen_rig.h"
#include "tests/support/status_printing.h"
#include "types/link_status.h"
#include "ui/list_windows.h"
#include "ui/status_list.h"
#include "ui/window.h"
#include "varfile/default_comment.h"

namespace {

using namespace korvex;
using korvex::testing::operator+;
using korvex::testing::Snapshot;
using korvex::testing::typed;
namespace keys = platform::keys;
namespace status = link::status;
using Keys = std::vector<uint16_t>;

// Fixed clock for the tests, so the date in an EPS file is predictable: this value must come out
// as "07/05/24 09:03" in its %%CreationDate line.
const varfile::CommentDateTime kWhen = {2024, 7, 5, 9, 3};

// Binary mode keeps the \r\n of the EPS lines as they are on disk. A file that can't be opened
// reads as an empty string, so a missing file shows up as a failed comparison, not as an error
// here.
std::string readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& name, const std::string& bytes) {
    // An existing file is replaced. The stream is a temporary, so it is flushed and closed at the
    // end of this statement and the bytes are on disk before the caller goes on.
    std::ofstream(name, std::ios::binary) << bytes;
}

// Empties the data directory, so that each case of a loop starts as a test
// does.
void emptyDirectory() {
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        std::error_code ignored;
        // A symbolic link goes without its target, which matters for the link to /dev/null made
        // below; a directory goes with its contents.
        std::filesystem::remove_all(e.path(), ignored);
    }
}

// Two tests call TearDown and SetUp themselves for each case of a loop, so whatever SetUp prepares
// must stand being prepared again within one test.
class ImageSaveFlowTest : public korvex::testing::ScreenRig {
  protected:
    void SetUp() override {
        // Emptied before the rig starts, so start-up doesn't meet the files of the case before.
        emptyDirectory();
        ScreenRig::SetUp();
        varfile::setCommentClock([] { return kWhen; });
        picture_.fill(0);
        // One bit at the start and four in byte 1023: in a blank picture, bytes that were shifted
        // or cut off could go unnoticed.
        picture_[0] = 0x80;
        picture_[1023] = 0x0F;
        // The status list the caller shows, with its row 3 for the file.
        ui::startStatusList(desktop(), rows_);
        ui::showWindow(desktop().StatusWindow, ui::kStatusWindowCol, ui::kStatusWindowRow, 1);
        // A known name in the row lets a test tell whether the flow changed it: it stays PRTSCRN
        // unless RENAME succeeds.
        ui::setRowName(desktop(), "PRTSCRN", kRow);
    }

    // Expected contents come straight from the file builders, so these tests check what the flow
    // does with the bytes, not the image format itself.
    std::string tiff() const {
        const display_export::TiffFile t = display_export::buildTiff(picture_);
        return std::string(t.begin(), t.end());
    }
    // The name is needed because it is written into the file's %%Title line: after a RENAME the
    // expected bytes must be built with the new name.
    std::string eps(const std::string& name) const {
        return display_export::buildEps(picture_, name, kWhen);
    }
    static std::string rowName(const Snapshot& s) { return s.text(25, 7 + kRow, 8); }
    // Row 0 of the list is on screen row 7, so kRow = 3 is read from row 10. All eight cells are
    // returned, so a short name comes back padded, as in "NEW     ".
    std::string rowNameNow() const { return screenText(25, 7 + kRow, 8); }

    static constexpr int16_t kRow = 3;
    // The choices the screen that saves keeps for the dialogs it asks.
    ui::RememberedChoices remembered_;
    link::ScreenImage picture_{};
    ui::StatusTable rows_;  // the status list the caller shows
};

TEST_F(ImageSaveFlowTest, NewFilesHoldExactlyTheImageFileAndAskNothing) {
    script({});
    std::string tiffName = "COPYDISP.TIF";
    // The name is passed as a variable, not a literal, because the flow may change it: RENAME
    // hands the new name back through it.
    EXPECT_EQ(screens::writeTiff(desktop(), tiffName, picture_, kRow, remembered_), status::kDone);
    std::string epsName = "COPYDISP.EPS";
    EXPECT_EQ(screens::writeEps(desktop(), epsName, picture_, kRow, remembered_), status::kDone);
    EXPECT_EQ(waits(), 0u) << "no dialog";
    EXPECT_EQ(tiffName, "COPYDISP.TIF");
    EXPECT_EQ(readFile("COPYDISP.TIF"), tiff());
    EXPECT_EQ(readFile("COPYDISP.EPS"), eps("COPYDISP.EPS"));
    EXPECT_EQ(readFile("COPYDISP.EPS").size(), 5502u);
    EXPECT_NE(readFile("COPYDISP.EPS").find("%%Title: COPYDISP.EPS\r\n"), std::string::npos);
    EXPECT_NE(readFile("COPYDISP.EPS").find("%%CreationDate: 07/05/24 09:03\r\n"),
              std::string::npos);
}

TEST_F(ImageSaveFlowTest, TheAnswersToANameThatIsTaken) {
    // One answer to the question about the existing file, with all that must follow from it: the
    // status, the caller's name, the status row and the old file.
    struct Case {
        const char* what;
        bool epsFile;
        Keys keys;
        link::LinkStatus status;
        const char* finalName;  // the name afterwards
        const char* rowShows;   // the status row's name afterwards
        bool oldKept;           // the existing file unchanged
    };
    const Case cases[] = {
        {"OVERWRITE", false, {keys::ch('O')}, status::kDone, "PRTSCRN.TIF", "PRTSCRN ", false},
        {"RENAME to NEW", false, Keys{keys::ch('R')} + typed("new") + Keys{keys::kEnter},
         status::kDone, "NEW.tif", "NEW     ", true},
        {"RENAME an EPS file", true, Keys{keys::ch('R')} + typed("abcde") + Keys{keys::kEnter},
         status::kDone, "ABCDE.eps", "ABCDE   ", true},
        {"RENAME to a name longer than the old one", false,
         Keys{keys::ch('R')} + typed("longname") + Keys{keys::kEnter}, status::kDone,
         "LONGNAME.tif", "LONGNAME", true},
        {"RENAME, then Esc",
         false,
         {keys::ch('R'), keys::kEsc},
         status::kSkipped,
         "PRTSCRN.TIF",
         "PRTSCRN ",
         true},
        {"SKIP", false, {keys::ch('S')}, status::kSkipped, "PRTSCRN.TIF", "PRTSCRN ", true},
        {"Esc", true, {keys::kEsc}, status::kSkipped, "PRTSCRN.EPS", "PRTSCRN ", true},
        {"EXIT", false, {keys::ch('E')}, status::kNotAccepted, "PRTSCRN.TIF", "PRTSCRN ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Closes the set-up of the previous round, or the one the framework made before the first.
        // The framework's own TearDown then matches the last SetUp.
        TearDown();
        SetUp();
        const std::string old = "an older file of another size";
        // On disk the name is in lower case while the flow is given upper case, so the question
        // appears only if the match ignores case.
        const std::string oldName = c.epsFile ? "prtscrn.eps" : "prtscrn.tif";
        writeFile(oldName, old);
        ui::StatusListEntry listed{};
        std::strcpy(listed.name, "PRTSCRN");
        std::string name = c.epsFile ? "PRTSCRN.EPS" : "PRTSCRN.TIF";
        script(c.keys);
        const link::LinkStatus result =
            c.epsFile ? screens::writeEps(desktop(), name, picture_, kRow, remembered_, &listed)
                      : screens::writeTiff(desktop(), name, picture_, kRow, remembered_, &listed);
        EXPECT_EQ(result, c.status);
        // Fatal on a mismatch, since the waits read below exist only if the flow asked for that
        // many keys.
        ASSERT_EQ(keysTyped(), c.keys.size());
        const std::string question =
            c.epsFile ? "File  PRTSCRN.EPS  already exists." : "File  PRTSCRN.TIF  already exists.";
        EXPECT_TRUE(wait(0).shows(question));
        // More than one key means a RENAME case. Wait 1 is the screen before the second key, when
        // nothing has been typed in the field yet.
        if (c.keys.size() > 1) {
            // RENAME asks for a whole new name: the field starts blank.
            EXPECT_EQ(wait(1).text(30, 19, 8), "        ");
        }

        EXPECT_EQ(name, c.finalName);
        EXPECT_EQ(rowNameNow(), c.rowShows);
        // The caller's list entry must follow the row, without the padding: "NEW     " is cut at
        // its first blank to "NEW".
        EXPECT_EQ(std::string(listed.name),
                  std::string(c.rowShows).substr(0, std::strcspn(c.rowShows, " ")));
        EXPECT_EQ(readFile(oldName) == old, c.oldKept);
        if (c.status == status::kDone) {
            const std::string written = c.epsFile ? eps(c.finalName) : tiff();
            // After OVERWRITE the picture is looked for under the old lower-case name: the
            // existing file keeps its spelling, though the caller's name stays in upper case.
            EXPECT_EQ(readFile(c.oldKept ? c.finalName : oldName), written);
        }
    }
}

// None of the three may be taken for a file to overwrite. Opening a FIFO for writing would block
// until a reader came, and /dev/null would swallow the picture while the save looked successful.
TEST_F(ImageSaveFlowTest, ANameThatIsNoRegularFileCannotBeOpened) {
    ASSERT_EQ(mkdir("copydisp.tif", 0755), 0);
    ASSERT_EQ(mkfifo("COPYDISP.EPS", 0644), 0);
    ASSERT_EQ(symlink("/dev/null", "NUL.TIF"), 0);
    script({});
    for (const char* n : {"COPYDISP.TIF", "COPYDISP.EPS", "NUL.TIF"}) {
        SCOPED_TRACE(n);
        std::string name = n;
        const bool isEps = std::string(n).find(".EPS") != std::string::npos;
        EXPECT_EQ(isEps ? screens::writeEps(desktop(), name, picture_, kRow, remembered_)
                        : screens::writeTiff(desktop(), name, picture_, kRow, remembered_),
                  status::kCantOpen);
    }
    EXPECT_EQ(waits(), 0u) << "no dialog";
}

// Every name in the data directory, hidden ones included: a temporary left
// behind would show here.
std::vector<std::string> directoryNames() {
    std::vector<std::string> names;
    DIR* d = opendir(".");
    if (d == nullptr) return names;
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    // readdir gives no particular order; sorted, two listings can be compared directly.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ImageSaveFlowTest, AFailedSaveLeavesNoPartialFileAndTheOverwrittenFileIntact) {
    using platform::DosOperation;
    struct Case {
        const char* what;
        faults::DosInjection failure;
        Keys dialogKeys;  // answers to the disk-error dialog
        link::LinkStatus status;
    };
    // A full disk is reported without a dialog, hence no keys. For errors while writing, closing
    // or placing, Enter ends the save; while creating, Enter would retry, so that case cancels
    // with Esc.
    const Case cases[] = {
        {"disk full in the middle", {ENOSPC, DosOperation::Write, 1, 100}, {}, status::kDiskFull},
        {"disk full, nothing written", {ENOSPC, DosOperation::Write, 1, -1}, {}, status::kDiskFull},
        {"device error while writing",
         {EIO, DosOperation::Write, 1, 300},
         {keys::kEnter},
         status::kDiskError},
        {"device error while closing",
         {EIO, DosOperation::Close, 1, -1},
         {keys::kEnter},
         status::kDiskError},
        {"device error putting it in place",
         {EIO, DosOperation::Place, 1, -1},
         {keys::kEnter},
         status::kDiskError},
        {"device error creating, cancelled",
         {EIO, DosOperation::Create, 1, -1},
         {keys::kEsc},
         status::kDiskError},
    };
    for (const bool overwrite : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (overwrite ? ", overwriting" : ", new file"));
            TearDown();
            SetUp();
            const std::string old = "the file as it was before";
            if (overwrite) writeFile("COPYDISP.TIF", old);
            // Taken after the old file is written: empty for a new file, just COPYDISP.TIF when
            // overwriting. The same list must come back after the failure.
            const std::vector<std::string> before = directoryNames();
            script(overwrite ? Keys{keys::ch('O')} + c.dialogKeys : c.dialogKeys, [&](size_t i) {
                // The failure is set once the question about the existing
                // file is answered (or at once for a new file).
                if (i == 0 && overwrite) faults::dosInject(c.failure);
            });
            if (!overwrite) faults::dosInject(c.failure);
            std::string name = "COPYDISP.TIF";
            EXPECT_EQ(screens::writeTiff(desktop(), name, picture_, kRow, remembered_), c.status);
            // Cleared before the checks, so that it can't reach later file work or the next case.
            faults::dosClearInjectedFailure();
            // Overwriting adds the key O: a device error then takes 2 keys, a full disk 1. For a
            // new file it is 1 and 0.
            EXPECT_EQ(keysTyped(), (overwrite ? 1u : 0u) + c.dialogKeys.size());
            if (!c.dialogKeys.empty()) {
                // When overwriting, wait 0 is the question about the existing file, so the error
                // dialog comes one later.
                EXPECT_TRUE(wait(overwrite ? 1 : 0).shows("A Disk ERROR Occurred"));
            }
            EXPECT_EQ(directoryNames(), before);
            if (overwrite) {
                EXPECT_EQ(readFile("COPYDISP.TIF"), old);
            }
        }
    }
}

// The injected failure strikes once: Enter takes Retry, the second attempt to create the file
// succeeds, and the single key typed shows that no further dialog came.
TEST_F(ImageSaveFlowTest, RetryAfterADeviceErrorWhileCreatingSavesTheFile) {
    faults::dosInject({EIO, platform::DosOperation::Create, 1, -1});
    script({keys::kEnter});
    std::string name = "COPYDISP.EPS";
    EXPECT_EQ(screens::writeEps(desktop(), name, picture_, kRow, remembered_), status::kDone);
    EXPECT_EQ(keysTyped(), 1u);
    EXPECT_TRUE(wait(0).shows("Retry the operation."));
    EXPECT_EQ(readFile("COPYDISP.EPS"), eps("COPYDISP.EPS"));
}

}  // namespace
