// The Receive screen, headless, against the simulated calculator on a
// virtual cable: the rows of a transfer, the group and backup files it
// leaves, the dialogs of storing, and what it leaves when something fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "link/receive_engine.h"
#include "platform/files/dos_file.h"
#include "platform/printer/printer_capture.h"
#include "platform/printer/printer_map.h"
#include "platform/printer/printer_stream.h"
#include "platform/terminal/keyboard.h"
#include "print/printer_driver.h"
#include "screens/import_screen.h"
#include "screens/receive_screen.h"
#include "screens/send_screen.h"
#include "sim/calc_faults.h"
#include "sim/calculator.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/printed_lines.h"
#include "tests/support/send_fixture.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "varfile/default_comment.h"
#include "varfile/var_file.h"

namespace {

using namespace korvex;
using korvex::testing::operator+;
using korvex::send_test::programPacket;
using korvex::testing::appendBytes;
using korvex::testing::Bytes;
using korvex::testing::fileBytes;
using korvex::testing::Snapshot;
using korvex::testing::typed;
using korvex::testing::varEntry;
namespace keys = platform::keys;
namespace fs = std::filesystem;

const Bytes kRealA = {0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0};
const Bytes kListB = {1, 0, 0x80, 0x00, 0xFC, 0x25, 0, 0, 0, 0, 0, 0};
const Bytes kStringC = {2, 0, 'h', 'i'};
const char kGroupedComment[] = "Grouped file dated 03/15/94, 14:07";

const std::vector<uint16_t> kGrouped = {keys::ch('G')};
const std::vector<uint16_t> kBackupMode = {keys::ch('B')};
const std::vector<uint16_t> kEnter = {keys::kEnter};
const std::vector<uint16_t> kEsc = {keys::kEsc};

std::set<std::string> entries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
}

std::string row(const std::string& name, const char* type, const char* word) {
    std::string r = name;
    r.resize(9, ' ');
    return r + type + "   " + word;
}
const std::string kSeparatorRow(32, ' ');

// The header box's free row: the reason of the highlighted status row.
std::string reasonLine(const Snapshot& s) {
    std::string text = s.text(2, 2, 77);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

class ReceiveScreenTest : public korvex::send_test::SendTest {
  protected:
    void SetUp() override {
        SendTest::SetUp();
        varfile::setCommentClock([] { return varfile::CommentDateTime{1994, 3, 15, 14, 7}; });
        // What the terminal showed while the program waited for the
        // calculator and while it received.
        headless().setPollFeeder([this](platform::HeadlessTerminal& t) {
            if (shows(Snapshot{t.lastPresented()}, "READY for data...")) {
                if (!sawReady_ && pressWhenReady_) session_.pressSend({});
                sawReady_ = true;
                if (escInReady_ && !escTyped_) {
                    escTyped_ = true;
                    t.pushTypedKey(keys::kEsc);
                }
            }
            if (shows(Snapshot{t.lastPresented()}, "RECEIVING data...")) sawReceiving_ = true;
        });
    }
    void TearDown() override {
        varfile::resetCommentClock();
        SendTest::TearDown();
    }

    void store(const zq47::Variable& v) { calc_.store(v); }
    void addFault(const char* text) {
        zq47::Fault fault;
        std::string error;
        ASSERT_TRUE(zq47::parseFault(text, fault, error)) << error;
        calc_.faults().add(fault);
    }

    // The calculator's user presses SEND with its whole memory (or a backup),
    // and the program takes it with the keys given.
    void receive(const std::vector<uint16_t>& keys, bool backup = false) {
        startCalculator();
        if (backup) {
            session_.pressSendBackup();
        } else if (!pressWhenReady_) {
            session_.pressSend({});
        }
        script(keys);
        EXPECT_EQ(screens::receiveScreen(desktop(), line(), settings(), printer(), remembered()),
                  0);
        EXPECT_EQ(keysTyped(), keys.size());
    }

    // The screen at the last wait: the rows browsed at the end.
    const Snapshot& last() const { return wait(waits() - 1); }

    bool sawReady_ = false;
    bool sawReceiving_ = false;
    bool escInReady_ = false;
    bool escTyped_ = false;
    bool pressWhenReady_ = false;
};

Bytes threeEntries() {
    Bytes s = varEntry(0, "A", kRealA);
    appendBytes(s, varEntry(4, "B", kListB));
    appendBytes(s, varEntry(12, "C", kStringC));
    return s;
}

void storeThree(zq47::Calculator& calc) {
    calc.store({0, "A", kRealA});
    calc.store({4, "B", kListB});
    calc.store({12, "C", kStringC});
}

TEST_F(ReceiveScreenTest, ThreeVariablesBecomeOneGroupFile) {
    storeThree(calc_);
    // The user presses SEND once the program shows that it is ready.
    pressWhenReady_ = true;
    receive(kGrouped + typed("RESULTS") + kEnter + kEsc);

    EXPECT_TRUE(sawReady_);
    EXPECT_TRUE(sawReceiving_);
    // Asked for the name with the rows received.
    const Snapshot& asked = wait(1);
    EXPECT_TRUE(shows(asked, "Receive Data to"));
    EXPECT_TRUE(shows(asked, "a Grouped File"));
    EXPECT_TRUE(shows(asked, "Please enter the filename in the"));
    EXPECT_EQ(asked.text(25, 6, 23), "Name     Type    Status");
    EXPECT_EQ(statusRow(asked, 0), row("A", "REAL ", "Received       "));

    const Snapshot& end = last();
    EXPECT_EQ(statusRow(end, 0), row("A", "REAL ", "Done           "));
    EXPECT_EQ(statusRow(end, 1), row("B", "LIST ", "Done           "));
    EXPECT_EQ(statusRow(end, 2), row("C", "STRNG", "Done           "));
    EXPECT_EQ(statusRow(end, 3), kSeparatorRow);
    EXPECT_EQ(statusRow(end, 4), row("RESULTS", "GROUP", "Done           "));
    EXPECT_EQ(statusRow(end, 5), kSeparatorRow);

    EXPECT_EQ(entries(), (std::set<std::string>{"RESULTS.47g"}));
    EXPECT_EQ(fileBytes("RESULTS.47g"),
              korvex::testing::varFileImage(threeEntries(), kGroupedComment));
    const auto records = calculatorRecords(1);
    EXPECT_TRUE(records[0].endOfTransmission);
    EXPECT_EQ(records[0].status, 0);

    // Leaving takes the list away and brings the main bar back.
    EXPECT_EQ(desktop().StatusWindow->level, 0);
    EXPECT_EQ(screenText(2, 1, 7), "KORVEX:");
}

TEST_F(ReceiveScreenTest, ExistingNameRenamedPastAReservedWord) {
    korvex::testing::writeBytes("DATA.47G", {'o', 'l', 'd'});
    storeThree(calc_);
    receive(kGrouped + typed("DATA") + kEnter + std::vector<uint16_t>{keys::ch('R')} +
            typed("SIN") + kEnter + std::vector<uint16_t>{keys::ch('R')} + typed("SINE") + kEnter +
            kEsc);
    // The FileExistsDialog, then the reserved name.
    EXPECT_TRUE(shows(wait(6), "DATA.47g"));
    EXPECT_TRUE(shows(wait(11), "is a reserved"));
    EXPECT_TRUE(shows(wait(11), "SIN"));
    EXPECT_EQ(statusRow(last(), 4), row("SINE", "GROUP", "Done           "));
    EXPECT_EQ(entries(), (std::set<std::string>{"DATA.47G", "SINE.47g"}));
    EXPECT_EQ(fileBytes("DATA.47G"), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(fileBytes("SINE.47g"),
              korvex::testing::varFileImage(threeEntries(), kGroupedComment));
}

// Names typed on RENAME, each checked; a refused one is answered with SKIP.
struct RenameCase {
    const char* what;
    std::vector<uint16_t> name;  // keys typed in the FilenameDialog
    const char* message;         // of the BadFilenameDialog, or null
    const char* file;            // what is written, or null
};

class RenameTest : public ReceiveScreenTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameTest, NameTypedOnRename) {
    const RenameCase& c = GetParam();
    SCOPED_TRACE(c.what);
    korvex::testing::writeBytes("DATA.47G", {'o', 'l', 'd'});
    storeThree(calc_);
    std::vector<uint16_t> keys = kGrouped + typed("DATA") + kEnter;
    keys.push_back(keys::ch('R'));
    keys = keys + c.name;
    if (c.name != kEsc) keys = keys + kEnter;
    if (c.message) keys.push_back(keys::ch('S'));
    keys = keys + kEsc;
    receive(keys);
    if (c.message) {
        EXPECT_TRUE(shows(wait(waits() - 2), c.message));
    }
    const char* word = c.file ? "Done           " : "Skipped        ";
    EXPECT_EQ(statusRow(last(), 0), row("A", "REAL ", word));
    std::set<std::string> expected = {"DATA.47G"};
    if (c.file) expected.insert(c.file);
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(fileBytes("DATA.47G"), (Bytes{'o', 'l', 'd'}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, RenameTest,
    ::testing::Values(RenameCase{"Q'1", typed("Q'1"), "is a reserved", nullptr},
                      RenameCase{"Q'", typed("Q'"), nullptr, "Q'.47g"},
                      RenameCase{"A'B", typed("A'B"), "invalid characters.", nullptr},
                      // The field refuses a digit first: A1ABC with the A taken away.
                      RenameCase{"1ABC",
                                 typed("A1ABC") + std::vector<uint16_t>(5, keys::kLeft) +
                                     std::vector<uint16_t>{keys::kDel},
                                 "with an alpha", nullptr},
                      RenameCase{"Esc", kEsc, nullptr, nullptr}));

// The FileExistsDialog's answer is the run's: after SKIP on the Receive
// screen the Import ASCII File screen's store offers SKIP first.
TEST_F(ReceiveScreenTest, SkipChosenOnReceiveIsOfferedFirstByTheImportStore) {
    korvex::testing::writeBytes("DATA.47G", {'o', 'l', 'd'});
    storeThree(calc_);
    receive(kGrouped + typed("DATA") + kEnter + std::vector<uint16_t>{keys::ch('S')} + kEsc);
    EXPECT_TRUE(shows(wait(6), "already exists."));
    EXPECT_EQ(fileBytes("DATA.47G"), (Bytes{'o', 'l', 'd'}));

    ASSERT_TRUE(korvex::testing::writeBytes("DATA.TXT", {'1', ' ', '2', '\n'}));
    const std::vector<uint16_t> keys = std::vector<uint16_t>{keys::ch('L'), keys::ch('R')} +
                                       typed("data.txt") + kEnter + kEnter + kEsc;
    script(keys);
    EXPECT_EQ(screens::importAsciiScreen(desktop(), remembered()), 0);
    ASSERT_EQ(keysTyped(), keys.size());
    const Snapshot& asked = wait(keys.size() - 2);
    EXPECT_TRUE(shows(asked, "already exists."));
    // SKIP, not OVERWRITE, on the highlight; Enter takes it.
    EXPECT_EQ(asked.attr(24, 14 + 4), 0x70);
    EXPECT_NE(asked.attr(24, 14 + 2), 0x70);
    EXPECT_EQ(fileBytes("DATA.47G"), (Bytes{'o', 'l', 'd'}));
}

TEST_F(ReceiveScreenTest, EscInTheFilenameDialogSkipsEverything) {
    storeThree(calc_);
    receive(kGrouped + kEsc + kEsc);
    EXPECT_EQ(statusRow(last(), 0), row("A", "REAL ", "Skipped        "));
    EXPECT_EQ(statusRow(last(), 2), row("C", "STRNG", "Skipped        "));
    EXPECT_EQ(statusRow(last(), 3), kSeparatorRow);
    EXPECT_TRUE(entries().empty());
}

struct BackupCase {
    const char* what;
    std::vector<uint16_t> keys;
    const char* word;
    bool file;
};

class BackupTest : public ReceiveScreenTest, public ::testing::WithParamInterface<BackupCase> {};

TEST_P(BackupTest, BackupIsStoredOnlyInTheBackupMode) {
    const BackupCase& c = GetParam();
    SCOPED_TRACE(c.what);
    storeThree(calc_);
    zq47::Backup backup;
    ASSERT_EQ(calc_.makeBackup(backup), 0);
    receive(c.keys, true);
    EXPECT_EQ(statusRow(last(), 0), row("BACKUP", "BCKUP", c.word));
    EXPECT_EQ(statusRow(last(), 1), kSeparatorRow);
    if (c.file) {
        Bytes entry;
        korvex::testing::appendWord(entry, backup.header.size());
        appendBytes(entry, backup.header);
        for (const Bytes& part : backup.parts) {
            korvex::testing::appendWord(entry, part.size());
            appendBytes(entry, part);
        }
        EXPECT_EQ(entries(), (std::set<std::string>{"BACKUP.47B"}));
        EXPECT_EQ(fileBytes("BACKUP.47B"),
                  korvex::testing::varFileImage(entry, "Backup file dated 03/15/94, 14:07"));
    } else {
        EXPECT_TRUE(entries().empty());
        EXPECT_EQ(calculatorRecords(1)[0].status, zq47::result::kRefused);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, BackupTest,
    ::testing::Values(BackupCase{"to BACKUP File", kBackupMode + kEsc, "Done           ", true},
                      BackupCase{"to Grouped File", kGrouped + kEsc, "Not Accepted   ", false}));

TEST_F(ReceiveScreenTest, VariableInTheBackupModeIsNotAccepted) {
    storeThree(calc_);
    receive(kBackupMode + kEsc);
    EXPECT_EQ(statusRow(last(), 0), row("A", "REAL ", "Not Accepted   "));
    EXPECT_EQ(statusRow(last(), 1), kSeparatorRow);
    EXPECT_TRUE(entries().empty());
}

TEST_F(ReceiveScreenTest, DamagedDataEndInATransmitErrorAndNoFile) {
    storeThree(calc_);
    addFault("checksum,on=data,nth=2");
    receive(kGrouped + std::vector<uint16_t>{keys::kDown} + kEsc);
    EXPECT_EQ(statusRow(last(), 0), row("A", "REAL ", "Received       "));
    EXPECT_EQ(statusRow(last(), 1), row("B", "LIST ", "Transmit Error "));
    EXPECT_EQ(statusRow(last(), 2), kSeparatorRow);
    // The browse starts on the first row; each row's reason as the highlight
    // reaches it.
    EXPECT_EQ(reasonLine(wait(1)), "A: not stored, as the transfer did not end cleanly");
    EXPECT_EQ(reasonLine(wait(2)), "B: a checksum did not match");
    EXPECT_TRUE(entries().empty());
    // The program answered the damaged packet with a checksum error. The
    // calculator has it once it recorded the conversation, which it ends on
    // that packet.
    EXPECT_EQ(calculatorRecords(1)[0].status, zq47::result::kChecksum);
    const Bytes got = receivedByCalculator();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(Bytes(got.end() - 4, got.end()), programPacket(0x5A));
}

// A data packet whose length is not the one its header announced (B's
// header announcing 5 bytes more or fewer than its packet carries): a damaged
// transfer. B's row says Transmit Error, the calculator gets the checksum
// error, and nothing is stored, not even A before it.
class AnnouncedLengthTest : public ReceiveScreenTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(AnnouncedLengthTest, ADataPacketOfAnotherLengthIsATransmitErrorAndNothingIsStored) {
    storeThree(calc_);
    addFault(GetParam());
    receive(kGrouped + kEsc);
    EXPECT_EQ(statusRow(last(), 0), row("A", "REAL ", "Received       "));
    EXPECT_EQ(statusRow(last(), 1), row("B", "LIST ", "Transmit Error "));
    EXPECT_EQ(statusRow(last(), 2), kSeparatorRow);
    EXPECT_TRUE(entries().empty());
    // The calculator has the checksum error once it recorded the
    // conversation, which it ends on that packet.
    EXPECT_EQ(calculatorRecords(1)[0].status, zq47::result::kChecksum);
    const Bytes got = receivedByCalculator();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(Bytes(got.end() - 4, got.end()), programPacket(0x5A));
}

// The row's reason is the length's, not a checksum's: the screen and the
// receive command give the same one.
TEST_P(AnnouncedLengthTest, TheRowsReasonIsTheLengthThatDidNotMatch) {
    storeThree(calc_);
    addFault(GetParam());
    receive(kGrouped + std::vector<uint16_t>{keys::kDown} + kEsc);
    EXPECT_EQ(statusRow(last(), 1), row("B", "LIST ", "Transmit Error "));
    EXPECT_EQ(reasonLine(wait(2)), "B: the packet's length did not match its header");
}

INSTANTIATE_TEST_SUITE_P(Lengths, AnnouncedLengthTest,
                         ::testing::Values("announce:-5,nth=2", "announce:+5,nth=2"));

struct NothingCase {
    const char* what;
    bool escInReady;
    const char* fault;
};

class NothingReceivedTest : public ReceiveScreenTest,
                            public ::testing::WithParamInterface<NothingCase> {};

TEST_P(NothingReceivedTest, NoFilesWereReceived) {
    const NothingCase& c = GetParam();
    SCOPED_TRACE(c.what);
    escInReady_ = c.escInReady;
    script({keys::ch('G'), keys::ch('X'), keys::kEsc});
    if (c.fault) {
        storeThree(calc_);
        addFault(c.fault);
        startCalculator();
        session_.pressSend({});
    }
    EXPECT_EQ(screens::receiveScreen(desktop(), line(), settings(), printer(), remembered()), 0);
    EXPECT_EQ(keysTyped(), 3u);  // X is ignored, Esc leaves
    if (c.escInReady) {
        EXPECT_TRUE(sawReady_);
        EXPECT_FALSE(sawReceiving_);
    }
    EXPECT_EQ(wait(1).text(25, 7, 23), "No files were received.");
    EXPECT_FALSE(shows(wait(1), "Please enter the filename"));
    EXPECT_TRUE(entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Ways, NothingReceivedTest,
                         ::testing::Values(NothingCase{"Esc in the ReadyForDataBox", true, nullptr},
                                           NothingCase{"end of transmission first", false,
                                                       "command:0x92,on=header"}));

TEST_F(ReceiveScreenTest, TwentyVariablesScroll) {
    for (int i = 1; i <= 20; ++i) store({0, "V" + std::to_string(i), kRealA});
    receive(kGrouped + typed("MANY") + kEnter + kEsc);
    // Asked for the name with the first rows shown.
    EXPECT_EQ(statusRow(wait(1), 0), row("V1", "REAL ", "Received       "));
    EXPECT_EQ(statusRow(wait(1), 16), row("V17", "REAL ", "Received       "));
    // At the end the last 17 rows are in view.
    const Snapshot& end = last();
    for (int r = 0; r < 15; ++r) {
        EXPECT_EQ(statusRow(end, r), row("V" + std::to_string(r + 6), "REAL ", "Done           "));
    }
    EXPECT_EQ(statusRow(end, 15), kSeparatorRow);
    EXPECT_EQ(statusRow(end, 16), row("MANY", "GROUP", "Done           "));
    const varfile::VarFileBytes file = varfile::readVarFile("MANY.47g");
    ASSERT_EQ(file.status, link::status::kDone);
    size_t total = 0;
    for (int i = 1; i <= 20; ++i) total += varEntry(0, "V" + std::to_string(i), kRealA).size();
    EXPECT_EQ(varfile::varFileDataLength(file.image()), total);
}

TEST_F(ReceiveScreenTest, VariableThatDoesNotFitTheBufferIsNotAccepted) {
    // The first leaves less room than the second needs.
    const size_t firstData = link::kReceiveRoom - 9 - 500;
    store({4, "BIG", Bytes(firstData, 0x31)});
    store({4, "MORE", Bytes(600, 0x32)});
    receive(kGrouped + typed("FULL") + kEnter + std::vector<uint16_t>{keys::kUp, keys::kUp} + kEsc);
    EXPECT_EQ(statusRow(last(), 0), row("BIG", "LIST ", "Done           "));
    EXPECT_EQ(statusRow(last(), 1), row("MORE", "LIST ", "Not Accepted   "));
    EXPECT_EQ(reasonLine(last()), "MORE: not taken in this mode, or too large to store");
    EXPECT_EQ(statusRow(last(), 3), row("FULL", "GROUP", "Done           "));
    EXPECT_EQ(
        fileBytes("FULL.47g"),
        korvex::testing::varFileImage(varEntry(4, "BIG", Bytes(firstData, 0x31)), kGroupedComment));
    EXPECT_EQ(varfile::readVarFile("FULL.47g").status, link::status::kDone);
}

// An empty variable and a display image among variables are stored as they
// came, and a send of the group file gives the calculator the same bytes.
TEST_F(ReceiveScreenTest, EmptyVariableAndDisplayImageGoBackByteForByte) {
    const Bytes image = korvex::testing::patternBytes(1024, 7);
    store({0, "A", kRealA});
    store({12, "E", {}});
    store({20, "", image});
    receive(kGrouped + typed("MIXED") + kEnter + kEsc);
    EXPECT_EQ(statusRow(last(), 1), row("E", "STRNG", "Done           "));
    EXPECT_EQ(statusRow(last(), 2), row("PRTSCRN", "LCD  ", "Done           "));
    Bytes section = varEntry(0, "A", kRealA);
    appendBytes(section, varEntry(12, "E", {}));
    appendBytes(section, Bytes{3, 0, 0, 4, 20, 0, 4});
    appendBytes(section, image);
    EXPECT_EQ(fileBytes("MIXED.47g"), korvex::testing::varFileImage(section, kGroupedComment));
    // A display image ends the transfer for the program, so the calculator's
    // end of transmission behind it goes unanswered; once it has given up,
    // it waits for the wires to stay idle a while before it listens again.
    calculatorRecords(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    const size_t before = receivedByCalculator().size();
    script({keys::ch('G'), keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    EXPECT_EQ(statusRow(wait(2), 0), row("MIXED", "GROUP", "Done           "));
    const auto records = calculatorRecords(2);
    EXPECT_EQ(records[1].status, 0);
    EXPECT_TRUE(records[1].endOfTransmission);

    // What the program sent: each header, the acknowledgement of the clear to
    // send, the data; then the end of transmission.
    Bytes expected;
    auto put = [&](const Bytes& header, const Bytes& data) {
        appendBytes(expected, programPacket(0x06, header));
        appendBytes(expected, programPacket(0x56));
        appendBytes(expected, programPacket(0x15, data));
    };
    put({10, 0, 0, 1, 'A'}, kRealA);
    put({0, 0, 12, 1, 'E'}, {});
    put({0, 4, 20}, image);
    appendBytes(expected, programPacket(0x92));
    const Bytes got = receivedByCalculator();
    EXPECT_EQ(Bytes(got.begin() + static_cast<std::ptrdiff_t>(before), got.end()), expected);
}

// Storing fails on the disk; nothing is left behind, and a file chosen for
// OVERWRITE is as it was.
struct StoreFailureCase {
    const char* what;
    faults::DosInjection injection;
    bool overwrite;
    bool diskErrorDialog;
    const char* word;
    const char* reason;  // of the group row, highlighted at the end
};

class StoreFailureTest : public ReceiveScreenTest,
                         public ::testing::WithParamInterface<StoreFailureCase> {};

TEST_P(StoreFailureTest, StoreFailuresLeaveTheOldFile) {
    const StoreFailureCase& c = GetParam();
    SCOPED_TRACE(c.what);
    const Bytes old = korvex::testing::varFileImage(varEntry(0, "OLD", {9}));
    korvex::testing::writeBytes("OLD.47G", old);
    if (c.overwrite) korvex::testing::writeBytes("DATA.47G", old);
    storeThree(calc_);
    faults::dosInject(c.injection);
    std::vector<uint16_t> keys = kGrouped + typed("DATA") + kEnter;
    if (c.overwrite) keys.push_back(keys::ch('O'));
    if (c.diskErrorDialog) keys.push_back(keys::kEnter);  // Cancel, the only choice
    keys.push_back(keys::kEsc);
    receive(keys);
    if (c.diskErrorDialog) {
        EXPECT_TRUE(shows(wait(waits() - 2), "Cancel"));
    }
    EXPECT_EQ(statusRow(last(), 0), row("A", "REAL ", c.word));
    EXPECT_EQ(statusRow(last(), 4), row("DATA", "GROUP", c.word));
    EXPECT_EQ(reasonLine(last()), std::string("DATA: ") + c.reason);
    std::set<std::string> expected = {"OLD.47G"};
    if (c.overwrite) expected.insert("DATA.47G");
    EXPECT_EQ(entries(), expected);
    if (c.overwrite) {
        EXPECT_EQ(fileBytes("DATA.47G"), old);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Disk, StoreFailureTest,
    ::testing::Values(StoreFailureCase{"disk full in the data section, new file",
                                       {ENOSPC, platform::DosOperation::Write, 5, 7},
                                       false,
                                       false,
                                       "Disk is Full   ",
                                       "no room left on the disk"},
                      StoreFailureCase{"disk full in the data section, OVERWRITE",
                                       {ENOSPC, platform::DosOperation::Write, 5, 7},
                                       true,
                                       false,
                                       "Disk is Full   ",
                                       "no room left on the disk"},
                      StoreFailureCase{"read-only directory, new file",
                                       {EACCES, platform::DosOperation::Create, 1, -1},
                                       false,
                                       false,
                                       "Can't open file",
                                       "Permission denied"},
                      // The first staging finds the name taken before it
                      // creates anything; the temporary for OVERWRITE is the
                      // first file created.
                      StoreFailureCase{"read-only directory, OVERWRITE",
                                       {EACCES, platform::DosOperation::Create, 1, -1},
                                       true,
                                       false,
                                       "Can't open file",
                                       "Permission denied"},
                      StoreFailureCase{"device failure while writing, OVERWRITE",
                                       {EIO, platform::DosOperation::Write, 3, -1},
                                       true,
                                       true,
                                       "Disk Error     ",
                                       "Input/output error"}));

// Mode " to Printer ": each variable received is printed from the receive
// buffer, on a capturing printer.
class ReceiveToPrinterTest : public ReceiveScreenTest {
  protected:
    void SetUp() override {
        ReceiveScreenTest::SetUp();
        auto capture = std::make_unique<platform::CapturePrinter>();
        printer_ = capture.get();
        usePrinter(std::move(capture));
    }
    void TearDown() override { ReceiveScreenTest::TearDown(); }
    platform::PrintedStream printed() const {
        return platform::interpretPrinterStream(printer_->bytes.data(), printer_->bytes.size());
    }
    Bytes lastBytes(size_t n) const {
        const Bytes& b = printer_->bytes;
        return Bytes(b.end() - static_cast<long>(std::min(n, b.size())), b.end());
    }

    platform::CapturePrinter* printer_ = nullptr;
};

const std::vector<uint16_t> kToPrinter = {keys::ch('P')};
const std::vector<std::string> kThreePrinted = {"A         5", "<blank>",
                                                "B         { \x1A"
                                                "2.5 }",
                                                "<blank>", "C        \"hi\""};

TEST_F(ReceiveToPrinterTest, ThreeVariablesAndOneFormFeedOnLaserJet) {
    settings().printer = print::kLaserJet;
    storeThree(calc_);
    receive(kToPrinter + kEsc);
    EXPECT_TRUE(shows(wait(0), "to Printer"));
    EXPECT_EQ(statusRow(last(), 0), row("A", "REAL ", "Done           "));
    EXPECT_EQ(statusRow(last(), 1), row("B", "LIST ", "Done           "));
    EXPECT_EQ(statusRow(last(), 2), row("C", "STRNG", "Done           "));
    EXPECT_EQ(statusRow(last(), 3), kSeparatorRow);
    EXPECT_TRUE(entries().empty());

    // One page: the reset, the three variables, and the page ejected once at
    // the end, behind the last blank line.
    const platform::PrintedStream out = printed();
    EXPECT_EQ(out.pages.size(), 1u);
    const auto lines = korvex::testing::laserJetPrintedLines(out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, kThreePrinted[0]);
    EXPECT_EQ(lines[2].text, kThreePrinted[4]);
    EXPECT_EQ(Bytes(printer_->bytes.begin(), printer_->bytes.begin() + 2), (Bytes{0x1B, 'E'}));
    EXPECT_EQ(lastBytes(3), (Bytes{0x0D, 0x0A, 0x0C}));
}

TEST_F(ReceiveToPrinterTest, OnEpsonNothingFollowsTheLastBlankLine) {
    storeThree(calc_);
    receive(kToPrinter + kEsc);
    std::vector<std::string> lines = korvex::testing::epsonPrintedLines(printed());
    EXPECT_EQ(lines, std::vector<std::string>(kThreePrinted.begin(), kThreePrinted.end()));
    EXPECT_EQ(lastBytes(2), (Bytes{0x0D, 0x0A}));
}

TEST_F(ReceiveToPrinterTest, APrinterErrorOnTheSecondVariableAnsweredWithAKeyPrintsItAgain) {
    storeThree(calc_);
    // The reset (4 bytes) and A's line and blank line (74) print; B's first
    // line fails at its third byte.
    printer_->refuseFrom = 80;
    printer_->refusal = platform::kPrinterSelected | platform::kPrinterIoError;
    startCalculator();
    session_.pressSend({});
    script(kToPrinter + kEnter + kEsc, [this](size_t wait) {
        if (wait == 1) {
            printer_->refuseFrom = SIZE_MAX;
            printer_->bytes.clear();
        }
    });
    EXPECT_EQ(screens::receiveScreen(desktop(), line(), settings(), printer(), remembered()), 0);
    ASSERT_EQ(keysTyped(), 3u);

    EXPECT_EQ(statusRow(wait(1), 0), row("A", "REAL ", "Done           "));
    EXPECT_EQ(statusRow(wait(1), 1), row("B", "LIST ", "Printer Error  "));
    EXPECT_EQ(statusRow(last(), 1), row("B", "LIST ", "Done           "));
    EXPECT_EQ(statusRow(last(), 2), row("C", "STRNG", "Done           "));
    // After the answer: the reset, then B from its start, then C.
    EXPECT_EQ(Bytes(printer_->bytes.begin(), printer_->bytes.begin() + 2), (Bytes{0x1B, '2'}));
    EXPECT_EQ(korvex::testing::epsonPrintedLines(printed()),
              std::vector<std::string>(kThreePrinted.begin() + 2, kThreePrinted.end()));
}

// A job that cannot be delivered at its end fails the last row printed,
// with the error box.
TEST_F(ReceiveToPrinterTest, AJobNotDeliveredAtItsEndFailsTheLastRow) {
    storeThree(calc_);
    printer_->endJobStatus = platform::kPrinterReady | platform::kPrinterIoError;
    startCalculator();
    session_.pressSend({});
    script(kToPrinter + kEnter + kEsc);
    EXPECT_EQ(screens::receiveScreen(desktop(), line(), settings(), printer(), remembered()), 0);
    ASSERT_EQ(keysTyped(), 3u);
    EXPECT_TRUE(shows(wait(1), "PRINTER ERROR."));
    EXPECT_EQ(statusRow(last(), 0), row("A", "REAL ", "Done           "));
    EXPECT_EQ(statusRow(last(), 1), row("B", "LIST ", "Done           "));
    EXPECT_EQ(statusRow(last(), 2), row("C", "STRNG", "Printer Error  "));
    EXPECT_TRUE(printer_->resetPending());
}

}  // namespace
