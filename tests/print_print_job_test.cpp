// The print job without any screen: what ends a job over files (and what a
// job of the command line passes over), the one form feed at its end, a
// printer error retried from the start of its file, the deliveries at the
// end of each file and of the job, and received variables printed from the
// caller's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "link/line_driver.h"
#include "print/print_job.h"
#include "tests/support/print_items_text.h"
#include "tests/support/printed_lines.h"
#include "tests/support/printer_rig.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"

namespace korvex::print {
namespace {

using korvex::testing::appendBytes;
using korvex::testing::Bytes;
using korvex::testing::realBytes;
using korvex::testing::varEntry;
using Lines = std::vector<std::string>;
using link::LinkStatus;
namespace st = link::status;

// Records what the job told it, as "printing 0", "printed 0 Done", ...;
// answers a printer error with a retry while retries are left, and calls
// beforeRetry first (the test puts the printer back on line there).
class RecordingWatcher : public PrintJobWatcher {
  public:
    std::vector<std::string> events;
    int retriesLeft = 0;
    int notReadyRetries = 0;
    std::function<void()> beforeRetry;

    void printing(size_t index, const PrintRow&) override {
        events.push_back("printing " + std::to_string(index));
    }
    void printed(size_t index, const PrintRow& row) override {
        events.push_back("printed " + std::to_string(index) + " " + word(row.status));
    }
    bool retryNotReady() override {
        events.push_back("not ready");
        return notReadyRetries-- > 0;
    }
    bool retryPrinterError(size_t index, const PrintRow&) override {
        events.push_back("retry? " + std::to_string(index));
        if (retriesLeft <= 0) return false;
        --retriesLeft;
        if (beforeRetry) beforeRetry();
        return true;
    }
    void endFailedRow(size_t index, const PrintRow& row) override {
        events.push_back("end failed " + std::to_string(index) + " " + word(row.status));
    }

    static std::string word(LinkStatus s) {
        std::string w = link::statusWord(s);
        while (!w.empty() && w.back() == ' ') w.pop_back();
        return w;
    }
};

struct Row {
    std::string name;
    LinkStatus status;
    bool passedOver = false;
    bool operator==(const Row&) const = default;
};

std::vector<Row> rowsOf(const PrintJob& job) {
    std::vector<Row> rows;
    for (const PrintRow& r : job.rows()) rows.push_back({r.name, r.status, r.passedOver});
    return rows;
}

class PrintJobTest : public korvex::testing::PrinterRig {
  protected:
    // A group file holding one real named after the file.
    static void writeGroup(const std::string& file, const std::string& variable) {
        ASSERT_TRUE(korvex::testing::writeBytes(
            file, korvex::testing::varFileImage(varEntry(0, variable, realBytes("7")))));
    }
    // The same with its checksum broken.
    static void writeDamaged(const std::string& file) {
        Bytes image = korvex::testing::varFileImage(varEntry(0, "D", realBytes("7")));
        image.back() ^= 0x01;
        ASSERT_TRUE(korvex::testing::writeBytes(file, image));
    }
    static void writeBackup(const std::string& file) {
        ASSERT_TRUE(korvex::testing::writeBytes(
            file, korvex::testing::varFileImage(
                      korvex::testing::backupEntry({Bytes(5, 1), Bytes(3, 2), Bytes(9, 3)}))));
    }

    // The names of the variables printed, in order (the value lines only).
    Lines printedNames() const {
        Lines names;
        for (const std::string& line : korvex::testing::epsonPrintedLines(printed())) {
            if (line != "<blank>") names.push_back(line.substr(0, 1));
        }
        return names;
    }

    korvex::testing::ScratchDir dir_;
    RecordingWatcher watcher_;
};

TEST_F(PrintJobTest, AJobOverFilesEndsAtTheFirstFileItDoesNotPrint) {
    writeGroup("A.47G", "A");
    writeDamaged("BAD.47G");
    writeBackup("BACKUP.47B");
    writeGroup("C.47G", "C");
    using R = PrintJob::Refusals;
    struct Case {
        const char* what;
        R refusals;
        std::vector<std::string> files;
        std::vector<Row> rows;
        Lines printed;
    };
    const Case cases[] = {
        {"a damaged file ends the job",
         R::kEndTheJob,
         {"A.47G", "BAD.47G", "C.47G"},
         {{"A", st::kDone}, {"BAD", st::kInvalidFile}},
         {"A"}},
        {"a damaged file ends it for the command line too",
         R::kArePassedOver,
         {"A.47G", "BAD.47G", "C.47G"},
         {{"A", st::kDone}, {"BAD", st::kInvalidFile}},
         {"A"}},
        {"a missing file ends the screen's job",
         R::kEndTheJob,
         {"A.47G", "NONE.47G", "C.47G"},
         {{"A", st::kDone}, {"NONE", st::kCantOpen}},
         {"A"}},
        {"a missing file is passed over on the command line",
         R::kArePassedOver,
         {"NONE.47G", "A.47G", "C.47G"},
         {{"NONE", st::kCantOpen, true}, {"A", st::kDone}, {"C", st::kDone}},
         {"A", "C"}},
        {"a backup is refused and passed over on the command line",
         R::kArePassedOver,
         {"A.47G", "BACKUP.47B", "C.47G"},
         {{"A", st::kDone}, {"BACKUP", st::kNotAccepted, true}, {"C", st::kDone}},
         {"A", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printer_->bytes.clear();
        PrintJob job(kEpson, backend(), watcher_, c.refusals);
        for (const std::string& file : c.files) {
            if (job.ended()) break;
            job.addFile(file);
        }
        EXPECT_EQ(rowsOf(job), c.rows);
        EXPECT_EQ(job.ended(), c.rows.back().status != st::kDone);
        EXPECT_EQ(job.finish(), st::kDone);
        EXPECT_EQ(printedNames(), c.printed);
        for (const PrintRow& row : job.rows()) EXPECT_EQ(row.backup, row.name == "BACKUP");
    }
}

// Three files on a LASERJET printer: each file's output is delivered at its
// end, and the job ejects its page once, at its end.
TEST_F(PrintJobTest, AJobOfManyFilesEndsWithOneFormFeed) {
    for (const char* name : {"A", "B", "C"}) writeGroup(std::string(name) + ".47G", name);
    {
        PrintJob job(kLaserJet, backend(), watcher_);
        for (const char* name : {"A", "B", "C"}) {
            EXPECT_EQ(job.addFile(std::string(name) + ".47G"), st::kDone);
        }
        EXPECT_EQ(printer_->deliveries, 3u);
        EXPECT_TRUE(printer_->jobEnds.empty());
        // The destructor ends a job that was not finished.
    }
    EXPECT_EQ(printer_->jobEnds, (std::vector<size_t>{printer_->bytes.size()}));
    EXPECT_EQ(std::count(printer_->bytes.begin(), printer_->bytes.end(), uint8_t{0x0C}), 1);
    EXPECT_EQ(printer_->bytes.back(), 0x0C);
    const platform::PrintedStream out = printed();
    EXPECT_TRUE(out.laserJet);
    const auto lines = korvex::testing::laserJetPrintedLines(out);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], (korvex::testing::PageLine{0, "C         7"}));
}

TEST_F(PrintJobTest, APrinterErrorIsRetriedFromTheFileStartOrEndsTheJob) {
    writeGroup("A.47G", "A");
    writeGroup("B.47G", "B");
    printer_->refuseFrom = 20;
    printer_->refusal = platform::kPrinterSelected | platform::kPrinterIoError;
    watcher_.retriesLeft = 1;
    watcher_.beforeRetry = [this] {
        printer_->refuseFrom = SIZE_MAX;
        printer_->bytes.clear();
    };
    {
        PrintJob job(kEpson, backend(), watcher_);
        EXPECT_EQ(job.addFile("A.47G"), st::kDone);
        EXPECT_EQ(rowsOf(job), (std::vector<Row>{{"A", st::kDone}}));
    }
    EXPECT_EQ(watcher_.events,
              (std::vector<std::string>{"printing 0", "printed 0 Printer Error", "retry? 0",
                                        "printing 0", "printed 0 Done"}));
    // The retry reset the printer first, then printed the file whole.
    ASSERT_GE(printer_->bytes.size(), 2u);
    EXPECT_EQ(printer_->bytes[0], 0x1B);
    EXPECT_EQ(printer_->bytes[1], '2');
    EXPECT_EQ(printedNames(), (Lines{"A"}));

    // Not retried: the job ends, the next file is not printed, a reset waits.
    watcher_.events.clear();
    printer_->bytes.clear();
    printer_->refuseFrom = 20;
    PrintJob job(kEpson, backend(), watcher_);
    EXPECT_EQ(job.addFile("A.47G"), st::kPrinterError);
    EXPECT_TRUE(job.ended());
    EXPECT_TRUE(printer_->resetPending());
    EXPECT_FALSE(link::linkArmed());
    EXPECT_EQ(job.rows().size(), 1u);
}

TEST_F(PrintJobTest, OutputNotDeliveredFailsTheFileOrTheJobsLastRow) {
    writeGroup("A.47G", "A");
    writeGroup("B.47G", "B");

    // At the end of a file: that file's row, and the job ends.
    printer_->deliverStatus = platform::kPrinterReady | platform::kPrinterIoError;
    {
        PrintJob job(kEpson, backend(), watcher_);
        EXPECT_EQ(job.addFile("A.47G"), st::kPrinterError);
        EXPECT_TRUE(job.ended());
        EXPECT_TRUE(printer_->resetPending());
    }
    printer_->deliverStatus = platform::kPrinterReady;

    // At the end of the job: its last row, unless that failed already or
    // was passed over.
    printer_->endJobStatus = platform::kPrinterReady | platform::kPrinterIoError;
    {
        watcher_.events.clear();
        PrintJob job(kEpson, backend(), watcher_, PrintJob::Refusals::kArePassedOver);
        job.addFile("A.47G");
        job.addFile("B.47G");
        job.addFile("NONE.47G");
        printer_->setResetPending(false);
        EXPECT_EQ(job.finish(), st::kPrinterError);
        EXPECT_EQ(rowsOf(job),
                  (std::vector<Row>{
                      {"A", st::kDone}, {"B", st::kPrinterError}, {"NONE", st::kCantOpen, true}}));
        EXPECT_EQ(watcher_.events.back(), "end failed 1 Printer Error");
        EXPECT_TRUE(printer_->resetPending());
        // Once only.
        EXPECT_EQ(job.finish(), st::kDone);
        EXPECT_EQ(printer_->jobEnds.size(), 2u);
    }
}

// Received variables print from the caller's bytes, one row each; one that
// does not print is passed over and the job goes on, a printer that is not
// ready ends it.
TEST_F(PrintJobTest, ReceivedVariablesPrintFromTheCallersBytes) {
    Bytes received = varEntry(0, "A", realBytes("1"));
    const size_t second = received.size();
    appendBytes(received, varEntry(11, "Q", Bytes(4, 0)));  // a type with no layout
    const size_t third = received.size();
    appendBytes(received, varEntry(0, "C", realBytes("3")));
    {
        PrintJob job(kEpson, backend(), watcher_);
        size_t at = 0;
        EXPECT_EQ(job.addReceived(received, at, varfile::kind::kReal, "A"), st::kDone);
        EXPECT_EQ(at, second);
        EXPECT_EQ(job.addReceived(received, at, varfile::kind::kNone, "Q"), st::kInvalidFile);
        EXPECT_EQ(at, third);
        EXPECT_FALSE(job.ended());
        EXPECT_EQ(job.addReceived(received, at, varfile::kind::kReal, "C"), st::kDone);
        EXPECT_EQ(at, received.size());
    }
    EXPECT_EQ(printedNames(), (Lines{"A", "C"}));
    EXPECT_EQ(printer_->jobEnds.size(), 1u);

    // Esc while a variable prints ends the job: nothing of the next prints.
    {
        printer_->bytes.clear();
        printer_->refuseFrom = 10;
        printer_->onRefusal = [this] {
            typeEsc();
            printer_->refuseFrom = SIZE_MAX;
        };
        PrintJob job(kEpson, backend(), watcher_);
        size_t at = 0;
        EXPECT_EQ(job.addReceived(received, at, varfile::kind::kReal, "A"), st::kUserAbort);
        EXPECT_TRUE(job.ended());
        at = third;
        EXPECT_EQ(job.addReceived(received, at, varfile::kind::kReal, "C"), st::kSkipped);
        EXPECT_EQ(job.rows().size(), 1u);
        EXPECT_EQ(printer_->bytes.size(), 10u) << "nothing after the line that was stopped";
    }

    // Not ready: asked until the watcher gives up, then a printer error.
    watcher_.events.clear();
    printer_->readyStatus = platform::kPrinterSelected | platform::kPrinterOutOfPaper;
    watcher_.notReadyRetries = 1;
    PrintJob job(kEpson, backend(), watcher_);
    size_t at = 0;
    EXPECT_EQ(job.addReceived(received, at, varfile::kind::kReal, "A"), st::kPrinterError);
    EXPECT_EQ(at, 0u);
    EXPECT_TRUE(job.ended());
    EXPECT_EQ(watcher_.events,
              (std::vector<std::string>{"not ready", "not ready", "printed 0 Printer Error"}));
}

}  // namespace
}  // namespace korvex::print
