// The Send screen, headless, against the simulated calculator on a virtual
// cable: choosing and marking a file, the transfer shown in the status list,
// the end of transmission, and the boxes of the paths that send nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "link/line_driver.h"
#include "platform/files/dos_file.h"
#include "platform/terminal/keyboard.h"
#include "screens/send_screen.h"
#include "sim/calc_faults.h"
#include "sim/calculator.h"
#include "tests/support/cable_view.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/send_fixture.h"
#include "tests/support/var_file_bytes.h"
#include "ui/list_windows.h"

namespace {

using namespace korvex;
using korvex::dialog_test::Snapshot;
using korvex::send_test::programPacket;
using korvex::testing::appendBytes;
using korvex::testing::Bytes;
using korvex::testing::varEntry;
namespace keys = platform::keys;

const Bytes kRealA = {0x00, 0x00, 0xFC, 0x50, 0, 0, 0, 0, 0, 0};
const Bytes kListB = {1, 0, 0x80, 0x00, 0xFC, 0x25, 0, 0, 0, 0, 0, 0};
const Bytes kStringC = {2, 0, 'h', 'i'};

Bytes threeVariables() {
    Bytes s = varEntry(0, "A", kRealA);
    appendBytes(s, varEntry(4, "B", kListB));
    appendBytes(s, varEntry(12, "C", kStringC));
    return s;
}

const uint16_t kGrouped = keys::ch('G');
const uint16_t kBackup = keys::ch('B');

class SendScreenTest : public korvex::send_test::SendTest {
  protected:
    // The header box's free row, where the browse shows the reason of the
    // highlighted row.
    static std::string reasonLine(const Snapshot& s) { return s.text(1, 2, 78); }
    static std::string reasonLine(const std::string& text) {
        return " " + text + std::string(77 - text.size(), ' ');
    }

    // The selection list's name column on visible row r, and its mark.
    static std::string listName(const Snapshot& s, int r) { return s.text(11, 7 + r, 8); }
    static std::string listMark(const Snapshot& s, int r) { return s.text(5, 7 + r, 1); }

    void expectVariable(const std::string& name, uint8_t type, const Bytes& data) {
        const zq47::Variable* v = calc_.find(name);
        ASSERT_NE(v, nullptr) << name;
        EXPECT_EQ(v->type, type) << name;
        EXPECT_EQ(v->data, data) << name;
    }

    void addFault(const char* text) {
        zq47::Fault fault;
        std::string error;
        ASSERT_TRUE(zq47::parseFault(text, fault, error)) << error;
        calc_.faults().add(fault);
    }
};

TEST_F(SendScreenTest, GroupWithTheSecondVariableSkipped) {
    writeFile("THREE.47G", threeVariables());
    calc_.setPolicyFor("B", zq47::Policy::Skip);
    startCalculator();
    script({kGrouped, keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    ASSERT_EQ(keysTyped(), 4u);

    // The list, with its title, key bar and heading.
    const Snapshot& list = wait(1);
    EXPECT_TRUE(shows(list, "Send Files to ZQ-47"));
    EXPECT_TRUE(shows(list, "F1-Xmit"));
    EXPECT_TRUE(shows(list, "F2-Select"));
    EXPECT_FALSE(shows(list, "F3-All+"));
    EXPECT_EQ(list.text(2, 6, 33), "Include  Name     Type    Comment");
    EXPECT_EQ(listName(list, 0), "THREE   ");
    EXPECT_EQ(listMark(list, 0), " ");

    // The result, browsed after the transfer.
    const Snapshot& result = wait(2);
    EXPECT_EQ(result.text(25, 6, 23), "Name     Type    Status");
    EXPECT_EQ(statusRow(result, 0), "THREE    GROUP   Done           ");
    EXPECT_EQ(statusRow(result, 1), std::string(32, ' '));
    EXPECT_TRUE(shows(result, "to view results."));
    // A row that is "Done" has no reason to show.
    EXPECT_EQ(reasonLine(result), std::string(78, ' '));

    // Back in the list: the file sent is marked.
    EXPECT_EQ(listMark(wait(3), 0), "\xFE");
    EXPECT_TRUE(shows(wait(3), "F1-Xmit"));
    // Leaving the screen takes the list away and brings the main bar back.
    EXPECT_EQ(desktop().ListWindow->level, 0);
    EXPECT_EQ(screenText(2, 1, 7), "KORVEX:");

    const auto records = calculatorRecords(1);
    EXPECT_TRUE(anyEndOfTransmission(records));
    expectVariable("A", 0, kRealA);
    expectVariable("C", 12, kStringC);
    EXPECT_EQ(calc_.find("B"), nullptr);
}

TEST_F(SendScreenTest, AfterASendTheCalculatorHoldsTheVariablesByteForByte) {
    Bytes vars = varEntry(18, "PROG1", Bytes{0x10, 0x00, 0x41, 0x3F, 0x42});
    appendBytes(vars, varEntry(6, "MATRIXA", korvex::testing::patternBytes(2 + 4 * 10, 9)));
    appendBytes(vars, varEntry(17, "PIC1", korvex::testing::patternBytes(1008, 4)));
    writeFile("MIXED.47G", vars);
    startCalculator();
    script({kGrouped, keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    EXPECT_EQ(statusRow(wait(2), 0), "MIXED    GROUP   Done           ");
    EXPECT_TRUE(anyEndOfTransmission(calculatorRecords(1)));
    ASSERT_EQ(calc_.variables().size(), 3u);
    expectVariable("PROG1", 18, Bytes{0x10, 0x00, 0x41, 0x3F, 0x42});
    expectVariable("MATRIXA", 6, korvex::testing::patternBytes(42, 9));
    expectVariable("PIC1", 17, korvex::testing::patternBytes(1008, 4));
}

// Outcomes that end the transfer without an end of transmission.
TEST_F(SendScreenTest, RefusedVariableIsNotAcceptedAndEndsTheTransfer) {
    writeFile("THREE.47G", threeVariables());
    calc_.setPolicyFor("B", zq47::Policy::Refuse);
    startCalculator();
    watchWiresAfterTheResult();
    script({kGrouped, keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    EXPECT_EQ(statusRow(wait(2), 0), "THREE    GROUP   Not Accepted   ");
    EXPECT_EQ(reasonLine(wait(2)), reasonLine("THREE: the calculator refused it"));
    EXPECT_FALSE(pulledAfterResult());
    calculatorRecords(1);
    EXPECT_FALSE(anyEndOfTransmission(stopCalculator()));
    EXPECT_EQ(calc_.find("C"), nullptr);
}

TEST_F(SendScreenTest, BackupAnsweredWithSkipIsNotAccepted) {
    writeFile("BACKUP.47B", korvex::testing::backupEntry({Bytes{1, 2}, Bytes{3}, Bytes{4}}));
    calc_.setPolicyFor("BACKUP", zq47::Policy::Skip);
    startCalculator();
    watchWiresAfterTheResult();
    script({kBackup, keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    EXPECT_FALSE(pulledAfterResult());
    EXPECT_EQ(listName(wait(1), 0), "BACKUP  ");
    EXPECT_EQ(statusRow(wait(2), 0), "BACKUP   BCKUP   Not Accepted   ");
    calculatorRecords(1);
    const auto records = stopCalculator();
    EXPECT_FALSE(anyEndOfTransmission(records));
    EXPECT_FALSE(records[0].backupRestored);
}

TEST_F(SendScreenTest, BackupAcceptedIsDone) {
    writeFile("BACKUP.47B", korvex::testing::backupEntry({Bytes{1, 2}, Bytes{3}, Bytes{4}}));
    startCalculator();
    script({kBackup, keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    EXPECT_EQ(statusRow(wait(2), 0), "BACKUP   BCKUP   Done           ");
    const auto records = calculatorRecords(1);
    EXPECT_TRUE(records[0].backupRestored);
    EXPECT_TRUE(anyEndOfTransmission(records));
}

// "Transmit Error" stands for four failures: the browse says which, in the
// words the send command gives, on the free row of the header box; the row
// is blank again once the browse is left.
TEST_F(SendScreenTest, TheReasonOfAFailedRowIsShownWhileItIsHighlighted) {
    writeFile("THREE.47G", threeVariables());
    addFault("silent:8");
    startCalculator();
    script({kGrouped, keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    const Snapshot& result = wait(2);
    EXPECT_EQ(statusRow(result, 0), "THREE    GROUP   Transmit Error ");
    EXPECT_EQ(reasonLine(result), reasonLine("THREE: the calculator did not answer in time"));
    // The title and the key bar around it are as they were.
    EXPECT_TRUE(shows(result, "Send Files to ZQ-47"));
    EXPECT_TRUE(shows(result, "to view results."));
    EXPECT_EQ(reasonLine(wait(3)), std::string(78, ' '));
    EXPECT_TRUE(shows(wait(3), "F1-Xmit"));
}

TEST_F(SendScreenTest, ChecksumErrorFromTheCalculatorIsATransmitErrorAndNothingIsResent) {
    writeFile("THREE.47G", threeVariables());
    addFault("checksum-reply,on=data");
    startCalculator();
    watchWiresAfterTheResult();
    script({kGrouped, keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    EXPECT_FALSE(pulledAfterResult());
    EXPECT_EQ(statusRow(wait(2), 0), "THREE    GROUP   Transmit Error ");
    EXPECT_EQ(reasonLine(wait(2)), reasonLine("THREE: a checksum did not match"));
    calculatorRecords(1);
    EXPECT_FALSE(anyEndOfTransmission(stopCalculator()));
    // The first variable's header, the acknowledgement of the clear to send
    // and its data, once; nothing after the checksum error.
    Bytes expected = programPacket(0x06, {10, 0, 0, 1, 'A'});
    appendBytes(expected, programPacket(0x56));
    appendBytes(expected, programPacket(0x15, kRealA));
    EXPECT_EQ(receivedByCalculator(), expected);
}

// Files that never reach the calculator: nothing goes out, not even an end
// of transmission.
TEST_F(SendScreenTest, FileOf43000BytesIsInvalidAndNothingIsSent) {
    writeFile("HUGE.47G", varEntry(0, "A", Bytes(43000 - 57 - 8 - 1, 0x22)));
    ASSERT_EQ(korvex::testing::varFileImage(varEntry(0, "A", Bytes(42934, 0))).size(), 43000u);
    startCalculator();
    script({kGrouped, keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    EXPECT_EQ(listName(wait(1), 0), "HUGE    ");
    EXPECT_EQ(statusRow(wait(2), 0), "HUGE     GROUP   Invalid File   ");
    EXPECT_TRUE(stopCalculator().empty());
    EXPECT_TRUE(receivedByCalculator().empty());
}

TEST_F(SendScreenTest, UnreadableFilesShowTheirStatusAndSendNothing) {
    struct ReadCase {
        const char* name;
        std::vector<uint16_t> keys;
        const char* word;
        const char* reason;  // on the free row while the row is highlighted
        enum { Remove, Fifo, ReadFailure } change;
    };
    const ReadCase cases[] = {
        {"file gone since the list was made",
         {kGrouped, keys::kF1, keys::kEsc, keys::kEsc},
         "Can't open file",
         "GONE: No such file or directory",
         ReadCase::Remove},
        {"a FIFO in the file's place",
         {kGrouped, keys::kF1, keys::kEsc, keys::kEsc},
         "Can't open file",
         "GONE: the file could not be opened",
         ReadCase::Fifo},
        // The disk error is cancelled in the dialog.
        {"disk error while reading",
         {kGrouped, keys::kF1, keys::kEsc, keys::kEsc, keys::kEsc},
         "Disk Error     ",
         "GONE: the disk failed",
         ReadCase::ReadFailure},
    };
    startCalculator();
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("GONE.47G", threeVariables());
        script(c.keys, [&](size_t wait) {
            if (wait != 1) return;  // the list is on screen, F1 comes next
            if (c.change == ReadCase::ReadFailure) {
                faults::dosInjectFailure(EIO, platform::DosOperation::Read);
                return;
            }
            ASSERT_EQ(::unlink("GONE.47G"), 0);
            if (c.change == ReadCase::Fifo) {
                ASSERT_EQ(::mkfifo("GONE.47G", 0600), 0);
            }
        });
        EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
        EXPECT_EQ(keysTyped(), c.keys.size());
        EXPECT_EQ(statusRow(wait(waits() - 2), 0), std::string("GONE     GROUP   ") + c.word);
        EXPECT_EQ(reasonLine(wait(waits() - 2)), reasonLine(c.reason));
        ::unlink("GONE.47G");
    }
    EXPECT_TRUE(stopCalculator().empty());
    EXPECT_TRUE(receivedByCalculator().empty());
}

TEST_F(SendScreenTest, EscWhileTheCalculatorsUserDecidesIsAUserAbort) {
    writeFile("THREE.47G", threeVariables());
    // The calculator's user takes a long time before the clear to send.
    addFault("pause:20000,on=cts");
    startCalculator();
    // Esc is typed once the calculator has taken the header and sent its
    // acknowledgement (the four bytes it sends before its user decides): the
    // program is then waiting for the answer. Counting the screen's updates
    // would not tell that point, as the moved-bytes figure is redrawn
    // whenever enough time has passed during the header.
    const Bytes header = programPacket(0x06, {10, 0, 0, 1, 'A'});
    bool escTyped = false;
    watchWiresAfterTheResult([&](platform::HeadlessTerminal& t) {
        if (escTyped || !link::linkArmed()) return;
        if (tap_->sentCount() >= 4 && receivedByCalculator() == header) {
            t.pushTypedKey(keys::kEsc);
            escTyped = true;
        }
    });
    script({kGrouped, keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    ASSERT_TRUE(escTyped);
    EXPECT_EQ(statusRow(wait(2), 0), "THREE    GROUP   User Abort     ");
    EXPECT_FALSE(pulledAfterResult());  // no end of transmission, nothing else
    headless().setPollFeeder(nullptr);
    const auto records = stopCalculator();
    EXPECT_FALSE(anyEndOfTransmission(records));
    EXPECT_EQ(receivedByCalculator(), header);
}

TEST_F(SendScreenTest, SendingIsOnTheTerminalBeforeTheFirstBitMoves) {
    writeFile("THREE.47G", threeVariables());
    std::atomic<bool> seen{false};
    Snapshot atFirstBit{};
    tap_->onFirstPull([&] {
        atFirstBit = Snapshot{headless().lastPresented()};
        seen = true;
    });
    startCalculator();
    script({kGrouped, keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    calculatorRecords(1);
    ASSERT_TRUE(seen.load());
    EXPECT_EQ(statusRow(atFirstBit, 0), "THREE    GROUP   Sending        ");
    EXPECT_TRUE(shows(atFirstBit, "Press the ESCAPE key to cancel the operation."));
}

TEST_F(SendScreenTest, F1WithNothingMarkedSendsTheCursorRow) {
    writeFile("AAA.47G", varEntry(0, "A", kRealA));
    writeFile("BBB.47G", varEntry(4, "B", kListB));
    startCalculator();
    script({kGrouped, keys::kDown, keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    EXPECT_EQ(statusRow(wait(3), 0), "BBB      GROUP   Done           ");
    EXPECT_EQ(statusRow(wait(3), 1), std::string(32, ' '));
    EXPECT_EQ(listMark(wait(4), 0), " ");
    EXPECT_EQ(listMark(wait(4), 1), "\xFE");
    calculatorRecords(1);
    EXPECT_EQ(calc_.find("A"), nullptr);
    expectVariable("B", 4, kListB);
}

TEST_F(SendScreenTest, MarkingIsExclusive) {
    writeFile("AAA.47G", varEntry(0, "A", kRealA));
    writeFile("BBB.47G", varEntry(4, "B", kListB));
    writeFile("CCC.47G", varEntry(12, "C", kStringC));
    startCalculator();
    script({kGrouped, keys::kF3, keys::ch('+'), keys::kEnter, keys::ch('s'), keys::kUp, keys::kUp,
            keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    ASSERT_EQ(keysTyped(), 10u);
    // F3 and + mark nothing on this screen.
    EXPECT_EQ(wait(3).text(5, 7, 1) + wait(3).text(5, 8, 1) + wait(3).text(5, 9, 1), "   ");
    // Enter marks AAA; S then marks BBB and clears AAA.
    EXPECT_EQ(listMark(wait(4), 0), "\xFE");
    EXPECT_EQ(listMark(wait(5), 0), " ");
    EXPECT_EQ(listMark(wait(5), 1), "\xFE");
    // F1 with the cursor back on AAA sends the marked BBB alone.
    EXPECT_EQ(statusRow(wait(8), 0), "BBB      GROUP   Done           ");
    EXPECT_EQ(statusRow(wait(8), 1), std::string(32, ' '));
    EXPECT_EQ(listMark(wait(9), 0), " ");
    EXPECT_EQ(listMark(wait(9), 1), "\xFE");
    calculatorRecords(1);
    EXPECT_EQ(calc_.variables().size(), 1u);
    expectVariable("B", 4, kListB);
}

// Names that differ only in case are three files: each row sends its own.
TEST_F(SendScreenTest, NamesDifferingOnlyInCaseEachSendTheirOwnFile) {
    writeFile("GOOD.47G", varEntry(0, "UPPER", kRealA));
    writeFile("Good.47g", varEntry(4, "MIXED", kListB));
    writeFile("good.47g", varEntry(12, "LOWER", kStringC));
    startCalculator();
    // Byte order puts GOOD, Good, good in that order; each is marked and sent.
    script({kGrouped, keys::kF1, keys::kEsc, keys::kDown, keys::kEnter, keys::kF1, keys::kEsc,
            keys::kDown, keys::kEnter, keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    ASSERT_EQ(keysTyped(), 12u);
    EXPECT_EQ(listName(wait(1), 0), "GOOD    ");
    EXPECT_EQ(listName(wait(1), 1), "Good    ");
    EXPECT_EQ(listName(wait(1), 2), "good    ");
    EXPECT_EQ(statusRow(wait(2), 0), "GOOD     GROUP   Done           ");
    EXPECT_EQ(statusRow(wait(6), 0), "Good     GROUP   Done           ");
    EXPECT_EQ(statusRow(wait(10), 0), "good     GROUP   Done           ");
    calculatorRecords(3);
    EXPECT_EQ(calc_.variables().size(), 3u);
    expectVariable("UPPER", 0, kRealA);
    expectVariable("MIXED", 4, kListB);
    expectVariable("LOWER", 12, kStringC);
}

// The cable file cut short in the middle of a send (the other end gone): the
// send is a transmit error and the program runs on; once the other end has
// made the cable again, the next send finds it without the port box.
TEST_F(SendScreenTest, CableCutShortIsATransmitErrorAndTheRemadeCableIsFoundAgain) {
    writeFile("THREE.47G", threeVariables());
    // No calculator yet: the first bit waits for an answer, and the file is
    // cut short while it waits.
    bool cut = false;
    headless().setPollFeeder([&](platform::HeadlessTerminal&) {
        if (cut || !link::linkArmed()) return;
        ASSERT_EQ(::truncate(cablePath().c_str(), 0), 0);
        cut = true;
    });
    script({kGrouped, keys::kF1, keys::kEsc, keys::kDown, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    ASSERT_TRUE(cut);
    headless().setPollFeeder(nullptr);
    EXPECT_EQ(keysTyped(), 5u);  // the keys after the failure were all read
    EXPECT_EQ(statusRow(wait(2), 0), "THREE    GROUP   Transmit Error ");
    EXPECT_EQ(settings().portReady, 1);

    // The calculator is started again on a new file of the same name.
    ASSERT_EQ(::unlink(cablePath().c_str()), 0);
    ASSERT_TRUE(wire_.attach(cablePath()));
    startCalculator();
    script({kGrouped, keys::kF1, keys::kEsc, keys::kEsc});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    EXPECT_FALSE(shows(wait(1), "is unavailable"));
    EXPECT_EQ(statusRow(wait(2), 0), "THREE    GROUP   Done           ");
    EXPECT_TRUE(anyEndOfTransmission(calculatorRecords(1)));
    expectVariable("C", 12, kStringC);
}

// The paths that show a box instead of a list; the calculator is not needed.
TEST_F(SendScreenTest, PathsWithoutAList) {
    struct BoxCase {
        const char* name;
        std::vector<uint16_t> keys;
        bool portReady;
        bool files;
        const char* text;  // nullptr: no box
        uint16_t result;
    };
    const BoxCase cases[] = {
        {"menu left with Esc", {keys::kEsc}, true, true, nullptr, 0},
        {"menu left to the right", {keys::kRight}, true, true, nullptr, keys::kRight},
        {"menu left to the left", {keys::kLeft}, true, true, nullptr, keys::kLeft},
        {"port not open", {kGrouped, keys::kEnter}, false, true, "COMM PORT #1 is unavailable.", 0},
        {"no group files",
         {kGrouped, keys::kEnter},
         true,
         false,
         "No files of this type were found.",
         0},
        {"no backup files",
         {kBackup, keys::kEnter},
         true,
         true,
         "No files of this type were found.",
         0},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.files) {
            writeFile("ONE.47G", varEntry(0, "A", kRealA));
        } else {
            ::unlink("ONE.47G");
        }
        settings().portReady = c.portReady ? 1 : 0;
        script(c.keys);
        EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), c.result);
        EXPECT_EQ(keysTyped(), c.keys.size());
        if (c.text != nullptr) {
            EXPECT_TRUE(shows(wait(waits() - 1), c.text));
        }
        EXPECT_EQ(desktop().ListWindow->level, 0);
    }
    EXPECT_TRUE(receivedByCalculator().empty());
}

TEST_F(SendScreenTest, FaultyCableShowsTheCableErrorBox) {
    writeFile("ONE.47G", varEntry(0, "A", kRealA));
    // No calculator: both wires held low, as a short in the cable does.
    korvex::testing::CableView cable(cablePath());
    ASSERT_TRUE(cable.ok());
    cable.setCalc(0);
    script({kGrouped, keys::kEnter});
    EXPECT_EQ(screens::sendScreen(desktop(), line(), settings()), 0);
    EXPECT_EQ(keysTyped(), 2u);
    EXPECT_TRUE(shows(wait(1), "The Interface Cable is not properly"));
    cable.setCalc(3);
}

}  // namespace
