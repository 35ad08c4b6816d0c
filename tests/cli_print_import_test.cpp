// The command words print and import: what reaches the printer is what the
// print layouts lay out, printed by the driver; what import stores is the
// ASCII import's own entry.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "import/ascii_import.h"
#include "platform/printer/printer_capture.h"
#include "platform/printer/printer_map.h"
#include "platform/printer/printer_stream.h"
#include "print/print_variables.h"
#include "print/printer_driver.h"
#include "print/variable_layouts.h"
#include "tests/support/command_fixture.h"
#include "tests/support/print_items_text.h"
#include "tests/support/printed_lines.h"
#include "tests/support/status_printing.h"

namespace korvex::command_test {
namespace {

using korvex::testing::appendBytes;
using korvex::testing::fileBytes;
using korvex::testing::realBytes;
using korvex::testing::varEntry;

// Runs the print and import command words as a user would and checks exit status, rows, messages
// and the bytes left behind. Expected results come from the same building blocks the program
// offers: referenceJob drives the print layouts and the driver into memory, and the import test
// calls the ASCII parser directly. Where exact bytes matter less than the page, printedStream
// reads a printed file back and the helpers for LaserJet or Epson turn it into lines. Exit status
// 1 goes with work that was refused or failed, 2 with wrong usage.
class PrintImportTest : public CommandTest {};

// The bytes of a job of these entries: the reset of a fresh start, each
// variable's items, the end of the job.
Bytes referenceJob(const std::vector<Bytes>& entries) {
    // The capture keeps the job in memory and must outlive the printer that writes to it, so it is
    // declared first. The checks below are EXPECT and not ASSERT because a fatal gtest check can't
    // be used in a function that returns a value; after a failed step the job goes on, and the
    // caller's byte comparison would be made against an incomplete job.
    platform::CapturePrinter capture;
    print::Printer printer(print::kEpson, capture);
    EXPECT_EQ(printer.resetPrinter(), link::status::kDone);
    for (const Bytes& e : entries) {
        // A new item list for each entry, so that no variable's items are carried into the next
        // one's printing.
        print::PrintItems items;
        EXPECT_EQ(print::layoutVariable(e.data(), e.size(), items), link::status::kDone);
        EXPECT_EQ(print::printItems(items, printer), link::status::kDone);
    }
    // The end of the job writes to the capture too, so it has to come before the bytes are
    // returned.
    EXPECT_EQ(printer.endPrintJob(), link::status::kDone);
    return capture.bytes;
}

TEST_F(PrintImportTest, PrintSendsTheLayoutsThroughTheDriver) {
    // The picture's data starts with its own length, 1008, followed by that many pattern bytes.
    // The string entry below has the same form: 2, 0 is a length of two, low byte first, before
    // the letters H and I.
    Bytes picture;
    korvex::testing::appendWord(picture, 1008);
    appendBytes(picture, korvex::testing::patternBytes(1008, 9));
    const std::vector<Bytes> entries = {varEntry(0, "A", realBytes("-1.5")),
                                        varEntry(12, "S", Bytes{2, 0, 'H', 'I'}),
                                        varEntry(17, "Pic1", picture)};
    // A group file's data is its entries one after another. The same vector feeds the reference
    // job, so file and expectation can't drift apart.
    Bytes data;
    for (const Bytes& e : entries) appendBytes(data, e);
    writeFile("DEMO.47G", data);
    const Bytes expected = referenceJob(entries);

    const CommandRun r = run({"print", "--printer", "out.prn", "DEMO.47G"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "DEMO      GROUP  Done\n");
    // The whole file is compared, so a missing reset, a second job end or variables in another
    // order would fail here, not only wrong text.
    EXPECT_EQ(fileBytes("out.prn"), expected);
}

TEST_F(PrintImportTest, PrintOnTheRunsPrinterAndItsFailures) {
    writeFile("X.47N", varEntry(0, "X", realBytes("2")));
    // The run gets a bare pointer while the unique_ptr keeps ownership, so the capture has to live
    // until its bytes have been read.
    auto capture = std::make_unique<platform::CapturePrinter>();
    platform::CapturePrinter* printer = capture.get();
    // The missing file comes first: it gets a row with no type and turns the exit status to 1, yet
    // X after it is still printed. The byte comparison below then shows that the missing file left
    // no trace in the job.
    CommandRun r = runPrintingOn({"print", "NONE.47G", "X.47N"}, printer);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "NONE             Can't open file\nX         REAL   Done\n");
    // The reference job installs a printer of its own: the bytes first.
    const Bytes printed = printer->bytes;
    EXPECT_EQ(printed, referenceJob({varEntry(0, "X", realBytes("2"))}));

    // A preview target that names no directory counts as a printer that is not ready, status 1.
    // Naming no files at all is a usage error, status 2.
    r = run({"print", "--printer", "preview:", "X.47N"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvex print: ERROR.  Printer is not ready.\n");
    EXPECT_EQ(run({"print"}).status, 2);
}

// No printer configured and no lp device: the message says so and how to
// give one; a printer that is there but not ready keeps its own words.
TEST_F(PrintImportTest, WithNoPrinterAtAllTheMessageSaysHowToGiveOne) {
    writeFile("X.47N", varEntry(0, "X", realBytes("2")));
    // The text expected below says that neither lp device exists, so this test presupposes a
    // machine without them. The target object is owned here and must outlive the run, which gets
    // only its pointer.
    const auto none = platform::openPrinterTarget("");
    CommandRun r = runPrintingOn({"print", "X.47N"}, none.get());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "korvex print: ERROR.  Printer is not ready.\n"
              "korvex print: no printer configured, and none of /dev/usb/lp0, /dev/lp0 exists\n"
              "korvex print: give one with --printer DEST or KORVEX_PRINTER=DEST\n"
              "korvex print: DEST is a device, a file, |COMMAND, or preview:DIR for PNG pages\n");

    // This printer exists and reports itself as selected but out of paper. The error stream is
    // compared whole, so the advice on configuring a printer must not appear; only the printer's
    // own reason follows the general line.
    auto capture = std::make_unique<platform::CapturePrinter>();
    capture->readyStatus = platform::kPrinterSelected | platform::kPrinterOutOfPaper;
    capture->failureText = "out of paper";
    r = runPrintingOn({"print", "X.47N"}, capture.get());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvex print: ERROR.  Printer is not ready.\nkorvex print: out of paper\n");
}

// A job whose output never arrives is a printer error, with the reason on
// the error stream and exit status 1.
TEST_F(PrintImportTest, PrintOutputThatNeverArrivesIsAPrinterError) {
    writeFile("X.47N", varEntry(0, "X", realBytes("2")));
    // An ordinary file put where the last case needs a directory: plain/pages can't be created
    // beneath it, which gives the system's reason, Not a directory.
    writeFile("plain", {'p'});
    struct Case {
        const char* what;
        std::string printer;
        std::string why;
    };
    // Each way of failing has its own reason. Status 127 is what the shell returns for a command
    // it can't find. The head command ends with status 0 after 10 bytes, so success can't be
    // judged by the exit status alone: a job not fully read is an error as well.
    const Case cases[] = {
        {"a command that exits with a status", "|exit 3", "printer command exited with status 3"},
        {"a command that is not there", "|/nonexistent/cmd",
         "printer command exited with status 127"},
        {"a command that reads only the start", "|head -c 10 >/dev/null",
         "printer command ended without reading"},
        {"a preview that cannot be written", "preview:plain/pages", "plain/pages: Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandRun r = run({"print", "--printer", c.printer, "X.47N"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "X         REAL   Printer Error\n");
        // The text searched for has an open bracket and no closing one, so a reason may go on with
        // more detail after the part given in the case.
        EXPECT_NE(r.err.find("korvex: X: Printer Error (" + c.why), std::string::npos) << r.err;
    }
}

// An interruption ends the wait for a print command that never ends; the
// row is a user abort.
TEST_F(PrintImportTest, AnInterruptionEndsTheWaitForAPrintCommand) {
    writeFile("X.47N", varEntry(0, "X", realBytes("2")));
    // The interruption has to come from a second thread, since run blocks this one until the
    // command ends. The 300 ms give the command time to start its print command and begin waiting.
    std::thread interrupter([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cli::interruptCommand();
    });
    // With exec the shell is replaced by sleep, so there is no separate shell process with a
    // sleeping child behind it. Without a working interruption this call would last 1000 seconds,
    // nearly 17 minutes.
    const CommandRun r = run({"print", "--printer", "|exec sleep 1000", "X.47N"});
    // Joined before any check, because destroying a thread that is still joinable ends the whole
    // program.
    interrupter.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "X         REAL   User Abort\n");
}

// A FIFO without a reader is a printer that is not ready, said at once.
TEST_F(PrintImportTest, AFifoWithoutAReaderIsNotReady) {
    writeFile("X.47N", varEntry(0, "X", realBytes("2")));
    // Opening a FIFO for writing normally blocks until someone opens it for reading. Nobody does
    // here, so a plain blocking open would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo("fifo", 0600), 0);
    const CommandRun r = run({"print", "--printer", "fifo", "X.47N"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "korvex print: ERROR.  Printer is not ready.\n"
              "korvex print: fifo: printer FIFO has no reader\n");
}

// A group file holding one real; damaged: its checksum broken.
void writeGroup(const std::string& name, const std::string& variable, bool damaged = false) {
    // The checksum stands at the end of the image, and flipping one bit of the last byte always
    // changes it, so it no longer matches data that is itself intact. A failed ASSERT leaves only
    // this helper; the calling test carries on.
    Bytes image = korvex::testing::varFileImage(varEntry(0, variable, realBytes("7")));
    if (damaged) image.back() ^= 0x01;
    ASSERT_TRUE(korvex::testing::writeBytes(name, image)) << name;
}

// Turns a printed file back into what a printer would make of it. The result tells which kind of
// printer the bytes are for and is the input of the line helpers.
platform::PrintedStream printedStream(const std::string& path) {
    const Bytes bytes = fileBytes(path);
    return platform::interpretPrinterStream(bytes.data(), bytes.size());
}

// Files named together are one job, as the files marked on the Print
// screen: one form feed at its end, and a file that cannot be printed ends it.
TEST_F(PrintImportTest, PrintIsOneJobThatEndsAtAnInvalidFile) {
    writeGroup("A.47G", "A");
    writeGroup("BAD.47G", "B", true);
    writeGroup("C.47G", "C");

    // Two files and one form feed: both lines land on page 0. A job for each file would give two
    // form feeds and put C on a page of its own.
    CommandRun r = run({"print", "--kind", "lj", "--printer", "out.prn", "A.47G", "C.47G"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "A         GROUP  Done\nC         GROUP  Done\n");
    Bytes printed = fileBytes("out.prn");
    EXPECT_EQ(std::count(printed.begin(), printed.end(), uint8_t{0x0C}), 1);
    EXPECT_EQ(korvex::testing::laserJetPrintedLines(printedStream("out.prn")),
              (std::vector<korvex::testing::PageLine>{{0, "A         7"}, {0, "C         7"}}));

    // The bad file stands in the middle to show both sides of the rule: A before it is printed and
    // its page still ejected by the one form feed, while C after it gets neither a row nor a line.
    r = run({"print", "--kind", "lj", "--printer", "out2.prn", "A.47G", "BAD.47G", "C.47G"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "A         GROUP  Done\nBAD              Invalid File\n");
    printed = fileBytes("out2.prn");
    EXPECT_EQ(std::count(printed.begin(), printed.end(), uint8_t{0x0C}), 1);
    EXPECT_EQ(korvex::testing::laserJetPrintedLines(printedStream("out2.prn")),
              (std::vector<korvex::testing::PageLine>{{0, "A         7"}}));
}

// The printer kind: --kind, else KORVEXP.CF's, else EPSON.
TEST_F(PrintImportTest, PrintKindFromTheOptionOrTheConfigurationFile) {
    writeGroup("A.47G", "A");
    struct Case {
        const char* what;
        int configPrinter;  // -1: no KORVEXP.CF
        std::vector<std::string> kindOption;
        bool laserJet;
    };
    // The last two cases use the same configuration file and differ only in the option, which
    // shows that --kind wins over the file. The first case shows the default when neither is
    // there.
    const Case cases[] = {
        {"no option, no configuration file", -1, {}, false},
        {"--kind lj", -1, {"--kind", "lj"}, true},
        {"--kind LJ in capitals", -1, {"--kind", "LJ"}, true},
        {"the configuration file's LASERJET", 1, {}, true},
        {"--kind ep over the configuration file", 1, {"--kind", "ep"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases share one directory. A configuration file left from an earlier case would decide
        // the kind for the next, and an old out.prn could be taken for new output. Neither need
        // exist, so the results of the removals are ignored.
        std::remove("KORVEXP.CF");
        std::remove("out.prn");
        if (c.configPrinter >= 0) {
            // A configuration record of 77 bytes: the seven signature letters fill bytes 0 to 6,
            // byte 7 stays zero, and byte 9 holds the printer choice, where 1 selects the
            // LaserJet.
            Bytes record(77, 0);
            const std::string signature = "Qwentix";
            std::copy(signature.begin(), signature.end(), record.begin());
            record[8] = 1;
            record[9] = static_cast<uint8_t>(c.configPrinter);
            ASSERT_TRUE(korvex::testing::writeBytes("KORVEXP.CF", record));
        }
        std::vector<std::string> args = {"print", "--printer", "out.prn"};
        args.insert(args.end(), c.kindOption.begin(), c.kindOption.end());
        args.push_back("A.47G");
        const CommandRun r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        const platform::PrintedStream out = printedStream("out.prn");
        // The kind is read from the printed bytes themselves, not from any message, and is checked
        // before the lines because each line helper understands only its own printer's stream.
        EXPECT_EQ(out.laserJet, c.laserJet);
        if (c.laserJet) {
            EXPECT_EQ(korvex::testing::laserJetPrintedLines(out),
                      (std::vector<korvex::testing::PageLine>{{0, "A         7"}}));
        } else {
            EXPECT_EQ(korvex::testing::epsonPrintedLines(out),
                      (std::vector<std::string>{"A         7"}));
        }
    }
    const CommandRun r = run({"print", "--kind", "hp", "A.47G"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("korvex print: --kind takes ep or lj"), std::string::npos) << r.err;
}

// A backup holds the calculator's memory: show says what it holds, print
// refuses it and prints the other files.
TEST_F(PrintImportTest, ABackupIsShownByItsPartsAndNotPrinted) {
    // Three parts of different sizes, so that a size shown for the wrong part, or parts in the
    // wrong order, would be noticed.
    ASSERT_TRUE(korvex::testing::writeBytes(
        "BACKUP.47B", korvex::testing::varFileImage(korvex::testing::backupEntry(
                          {Bytes(1200, 1), Bytes(34, 2), Bytes(5, 3)}))));
    writeGroup("A.47G", "A");

    CommandRun r = run({"show", "BACKUP.47B"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Backup of the calculator's memory, in three parts:\n"
              "  part 1: 1200 bytes\n"
              "  part 2: 34 bytes\n"
              "  part 3: 5 bytes\n");
    EXPECT_EQ(r.err, "");

    // The backup is named first on purpose of the check: unlike a damaged file, which ends the
    // job, a refused backup lets the files after it print. The status is still 1.
    r = run({"print", "--printer", "out.prn", "BACKUP.47B", "A.47G"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "BACKUP    BCKUP  Not Accepted\nA         GROUP  Done\n");
    EXPECT_EQ(r.err, "korvex: BACKUP: Not Accepted (backups are not printable)\n");
    EXPECT_EQ(korvex::testing::epsonPrintedLines(printedStream("out.prn")),
              (std::vector<std::string>{"A         7"}));
}

TEST_F(PrintImportTest, ImportStoresTheImportsEntry) {
    const std::string text = "1, 2, 3\r\n4 5 6\r\n";
    {
        // The inner block closes the stream, which writes the text out to disk before the command
        // opens the file.
        std::ofstream out("numbers.txt", std::ios::binary);
        out << text;
    }
    // The text mixes commas, spaces and line ends as delimiters and holds 2 x 3 = 6 numbers,
    // exactly what the matrix takes. The parser is given the name M and the command m, so the
    // entries agree only if the command turns the name into capitals.
    ascii_import::ImportChoice choice;
    choice.shape = ascii_import::ImportShape::Matrix;
    choice.rows = 2;
    choice.columns = 3;
    const ascii_import::ImportResult expected = ascii_import::parseAsciiImport(
        reinterpret_cast<const uint8_t*>(text.data()), text.size(), choice, "M");
    ASSERT_EQ(expected.status, link::status::kDone);

    ASSERT_EQ(::mkdir("out", 0755), 0);
    CommandRun r = run({"import", "--dir", "out", "numbers.txt", "--name", "m", "--matrix", "2x3"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The finished row is the group file's, as the Import screen shows it.
    EXPECT_EQ(r.out, "M         GROUP  Done\n");
    const Bytes file = fileBytes("out/M.47G");
    // The size is checked first because the slice below assumes a file long enough to have a data
    // offset at its front and two bytes after the entry; on a shorter file the iterators would
    // cross.
    ASSERT_GT(file.size(), varfile::kFileOverhead);
    EXPECT_EQ(Bytes(file.begin() + varfile::kDataOffset, file.end() - 2), expected.entry);

    // The name is taken: never replaced.
    r = run({"import", "--dir", "out", "numbers.txt", "--name", "M", "--list"});
    // The second import asks for a list under the same name, so its entry would differ from the
    // stored matrix; equal bytes below prove that nothing was written.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "M         GROUP  Skipped\n");
    EXPECT_EQ(fileBytes("out/M.47G"), file);
}

TEST_F(PrintImportTest, ImportFailuresAndUsage) {
    {
        std::ofstream out("bad.txt", std::ios::binary);
        out << "1 2\n3 x\n";
    }
    {
        std::ofstream out("four.txt", std::ios::binary);
        out << "1 2 3 4\n";
    }
    // Two groups of cases: failures of the import itself have status 1 and a row of type IMPRT,
    // while usage errors have status 2, no row and only a message.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string out;
        std::string err;
    } cases[] = {
        {"syntax error",
         {"import", "bad.txt", "--name", "B", "--list"},
         1,
         "B         IMPRT  Syntax Error\n",
         "korvex import: bad.txt: syntax error on line 2\n"},
        {"dimension error",
         {"import", "bad.txt", "--name", "B", "--matrix", "3x3"},
         1,
         "B         IMPRT  Syntax Error\n",
         ""},
        {"too few numbers for the matrix",
         {"import", "four.txt", "--name", "B", "--matrix", "3x3"},
         1,
         "B         IMPRT  Dimension Error\n",
         ""},
        {"missing file",
         {"import", "none.txt", "--name", "B", "--list"},
         1,
         "B         IMPRT  Can't open file\n",
         ""},
        {"no shape",
         {"import", "bad.txt", "--name", "B"},
         2,
         "",
         "korvex import: one of --list, --vector and --matrix RxC is needed\n"},
        {"two shapes",
         {"import", "bad.txt", "--name", "B", "--list", "--vector"},
         2,
         "",
         "korvex import: one of --list, --vector and --matrix RxC is needed\n"},
        {"bad size",
         {"import", "bad.txt", "--name", "B", "--matrix", "0x3"},
         2,
         "",
         "korvex import: --matrix takes RxC, each 1 to 255\n"},
        {"no name",
         {"import", "bad.txt", "--list"},
         2,
         "",
         "korvex import: --name NAME is needed\n"},
        {"reserved name",
         {"import", "bad.txt", "--name", "cos", "--list"},
         2,
         "",
         "korvex import: The filename  COS  is a reserved name.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandRun r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        // Only the start of the error stream is compared, so usage text may follow the message. A
        // case with an empty err asks nothing of the stream.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    }
}

// A text holding more numbers than the shape takes is refused whole, the
// limit in the reason: storing what fits would lose the rest in silence (an
// export of a 3500-element list imported back). Exactly the limit, with
// delimiters or other text behind it, is stored.
TEST_F(PrintImportTest, ImportRefusesATextWithMoreNumbersThanTheShapeTakes) {
    // Writes the last digit of each number from 1 to n, with a comma after each and a line end
    // instead after every twentieth: numbers(7) is "1,2,3,4,5,6,7,". There is always a delimiter
    // at the end, so the cases at the limit also show that it doesn't count as another number.
    auto numbers = [](int n, const std::string& after = "") {
        std::string text;
        for (int i = 1; i <= n; ++i) text += std::to_string(i % 10) + (i % 20 == 0 ? "\r\n" : ",");
        return text + after;
    };
    // The refused texts are one number over the limit, but for the first with 3000. A complex
    // vector takes 510 numbers, two for each of 255 elements, while a list stops at 2800 whether
    // complex or not. In the last case 255 numbers and three more would be too many for a vector;
    // it succeeds because reading stops at Ctrl-Z. That literal is split in two since a hex escape
    // would otherwise take in the digit after it.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> shape;
        int status;
        std::string err;
    } cases[] = {
        {"3000 numbers as a list",
         numbers(3000),
         {"--list"},
         1,
         "korvex: BIG: Dimension Error (the text holds more than 2800 numbers, the most a list "
         "takes; nothing was written)\n"},
        {"2801 numbers as a complex list",
         numbers(2801),
         {"--list", "--complex"},
         1,
         "korvex: BIG: Dimension Error (the text holds more than 2800 numbers, the most a list "
         "takes; nothing was written)\n"},
        {"256 numbers as a vector",
         numbers(256),
         {"--vector"},
         1,
         "korvex: BIG: Dimension Error (the text holds more than 255 numbers, the most a real "
         "vector takes; nothing was written)\n"},
        {"511 numbers as a complex vector",
         numbers(511),
         {"--vector", "--complex"},
         1,
         "korvex: BIG: Dimension Error (the text holds more than 510 numbers, the most a complex "
         "vector takes; nothing was written)\n"},
        {"7 numbers as a 2x3 matrix",
         numbers(7),
         {"--matrix", "2x3"},
         1,
         "korvex: BIG: Dimension Error (the text holds more than 6 numbers, the most a 2x3 matrix "
         "takes; nothing was written)\n"},
        {"exactly 2800 numbers", numbers(2800, " ]\r\n\r\n"), {"--list"}, 0, ""},
        {"255 numbers and a Ctrl-Z before more",
         numbers(255,
                 "\x1a"
                 "1 2 3"),
         {"--vector"},
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // Truncated for each case, as the texts differ in length and the tail of a longer one
            // would add numbers to the next.
            std::ofstream out("big.txt", std::ios::binary | std::ios::trunc);
            out << c.text;
        }
        std::vector<std::string> args = {"import", "big.txt", "--name", "BIG"};
        args.insert(args.end(), c.shape.begin(), c.shape.end());
        const CommandRun r = run(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out,
                  c.status == 0 ? "BIG       GROUP  Done\n" : "BIG       IMPRT  Dimension Error\n");
        // Compared whole, unlike the usage cases: a successful import must leave the error stream
        // empty.
        EXPECT_EQ(r.err, c.err);
        // The file must exist exactly when the import succeeded. It is removed afterwards because
        // import never replaces a taken name, and the next successful case would be skipped.
        EXPECT_EQ(::access("BIG.47G", F_OK) == 0, c.status == 0) << "written: " << c.status;
        ::unlink("BIG.47G");
    }
}

}  // namespace
}  // namespace korvex::command_test
