// Every file call of the program's writes made to fail in turn (every errno
// of walkedFaults() and short transfers, at the 1st, 2nd, ... call): the
// status says so, nothing crashes, no descriptor stays open, no partial or
// temporary file is left, and a file being replaced is either as it was or
// completely the new one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/config.h"
#include "export/eps_writer.h"
#include "export/tiff_writer.h"
#include "import/ascii_import.h"
#include "import/import_source.h"
#include "link/screen_image.h"
#include "platform/files/disk_call.h"
#include "platform/files/dos_file.h"
#include "platform/terminal/keyboard.h"
#include "screens/image_save_flow.h"
#include "screens/store_flow.h"
#include "state/app_state.h"
#include "tests/support/fault_walk.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/screen_rig.h"
#include "tests/support/status_printing.h"
#include "tests/support/var_file_bytes.h"
#include "types/link_status.h"
#include "types/var_types.h"
#include "ui/status_list.h"
#include "varfile/comment_file.h"
#include "varfile/comment_rewrite.h"
#include "varfile/default_comment.h"
#include "varfile/store_engine.h"
#include "varfile/var_file.h"

namespace korvex {
namespace {

namespace fs = std::filesystem;
namespace status = link::status;
using testing::Bytes;
using testing::FaultWalkTally;
using testing::fileBytes;
using testing::InjectedFault;

void writeAll(const std::string& name, const Bytes& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Every name in the current directory, hidden ones included.
std::set<std::string> entries() {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
    return names;
}

void clearDirectory() {
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
}

// The figures of every walk, printed once at the end.
FaultWalkTally g_total;

class TotalPrinter : public ::testing::Environment {
  public:
    void TearDown() override {
        std::printf("fault walk: %d injected faults tried in all, %d passed\n", g_total.tried,
                    g_total.passed);
    }
};
const auto* const g_printer = ::testing::AddGlobalTestEnvironment(new TotalPrinter);

class DiskFaultWalk : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.ok());
        faults::dosClearInjectedFailure();
    }
    void TearDown() override { faults::dosClearInjectedFailure(); }

    testing::ScratchDir dir_;
};

// Statuses a store may end with when the disk fails.
bool storeFailureStatus(link::LinkStatus s) {
    return s == status::kDiskFull || s == status::kDiskError || s == status::kCantOpen;
}

// A store of three variables as a group file, to a new name and over an
// existing file (OVERWRITE), as the receive screen makes it.
TEST_F(DiskFaultWalk, StoreToANewNameAndOverwrite) {
    Bytes section;
    testing::appendBytes(section, testing::varEntry(0, "A", {0, 0, 0xFC, 0x50, 0, 0, 0, 0, 0, 0}));
    testing::appendBytes(section, testing::varEntry(12, "S", {3, 0, 'a', 'b', 'c'}));
    testing::appendBytes(section, testing::varEntry(4, "L", {0, 0}));
    const Bytes old = testing::varFileImage(testing::varEntry(0, "OLD", {9, 9}));

    for (const bool overwrite : {false, true}) {
        auto prepare = [&] {
            clearDirectory();
            writeAll("KEEP.47G", old);
            if (overwrite) writeAll("DATA.47G", old);
        };
        auto run = [&]() -> link::LinkStatus {
            varfile::StoreFile file;
            switch (varfile::openStoreFile("DATA.47G", overwrite, file)) {
                case varfile::StoreOpen::Opened:
                    return varfile::writeStoreFile(file, varfile::kind::kGrouped, section.data(),
                                                   section.size());
                case varfile::StoreOpen::Exists:
                    return status::kNotAccepted;
                case varfile::StoreOpen::Refused:
                    return status::kCantOpen;
                case varfile::StoreOpen::DeviceError:
                    return status::kDiskError;
            }
            return status::kNoStatus;
        };
        // The store without a fault gives the new file.
        prepare();
        ASSERT_EQ(run(), status::kDone);
        const Bytes stored = fileBytes("DATA.47G");
        ASSERT_EQ(varfile::checkVarFileImage(stored.data(), stored.size()), status::kDone);
        const std::set<std::string> after = {"DATA.47G", "KEEP.47G"};

        auto check = [&](const InjectedFault& fault, int, link::LinkStatus result) {
            bool ok = true;
            auto expect = [&ok](bool condition, const char* what) {
                EXPECT_TRUE(condition) << what;
                ok = ok && condition;
            };
            expect(fileBytes("KEEP.47G") == old, "another file was touched");
            if (result == status::kDone) {
                expect(fileBytes("DATA.47G") == stored,
                       "a store that ended well left another file");
                expect(entries() == after, "files other than the stored one");
                return ok;
            }
            expect(storeFailureStatus(result), "a status a store does not end with");
            // A device error is a disk error; a full disk that was noticed is said.
            if (fault.injection.errnoValue == EIO) expect(result == status::kDiskError, "EIO");
            if (overwrite) {
                expect(fileBytes("DATA.47G") == old, "the file chosen for OVERWRITE changed");
                expect(entries() == after, "a partial or temporary file is left");
            } else {
                expect(entries() == std::set<std::string>{"KEEP.47G"},
                       "a partial or temporary file is left");
            }
            return ok;
        };
        testing::walkDiskFaults(g_total, overwrite ? "store with OVERWRITE" : "store to a new name",
                                prepare, run, check);
    }
}

// The configuration record written back at the end of a run: in place over a
// valid record, or behind the bytes of a file without one. The bytes before
// the record are never touched, and the next start finds the old values, the
// new ones or no record at all (the defaults), never a mixture.
TEST_F(DiskFaultWalk, ConfigurationWrite) {
    const std::string start = fs::current_path().string();
    const std::string oldDir = start;
    const std::string newDir = start + "/A-LONGER-DATA-DIRECTORY";
    const Bytes prefix(100, 0x3C);

    auto record = [](uint8_t port, uint8_t printer, const std::string& path) {
        Bytes r(app::kSetupRecordSize, 0);
        std::memcpy(r.data(), app::kSetupSignature, std::strlen(app::kSetupSignature) + 1);
        r[app::kSetupPortOffset] = port;
        r[app::kSetupPrinterOffset] = printer;
        std::memcpy(r.data() + app::kSetupPathOffset, path.c_str(), path.size() + 1);
        return r;
    };
    const Bytes oldRecord = record(2, 0, oldDir);

    for (const bool inPlace : {true, false}) {
        Bytes original = prefix;
        if (inPlace) testing::appendBytes(original, oldRecord);
        app::Configuration config;
        app::AppState settings;
        auto prepare = [&] {
            ASSERT_EQ(chdir(start.c_str()), 0);
            clearDirectory();
            fs::create_directory(newDir);
            writeAll(app::kConfigFileName, original);
            settings = app::AppState{};
            config = app::Configuration{};
            settings.startDir = start;
            settings.dataDir = start;
            config.read(settings);
            settings.port = 3;
            settings.printer = print::kLaserJet;
            settings.dataDir = newDir;
        };
        auto run = [&]() -> link::LinkStatus {
            if (chdir(start.c_str()) != 0) return status::kCantOpen;
            config.write(settings);
            return status::kDone;
        };
        prepare();
        run();
        const Bytes written = fileBytes(app::kConfigFileName);
        ASSERT_EQ(written.size(), prefix.size() + app::kSetupRecordSize);

        auto valuesOf = [](const Bytes& file) -> std::optional<app::SetupValues> {
            if (file.size() < static_cast<size_t>(app::kSetupRecordSize)) return std::nullopt;
            app::SetupRecord r{};
            std::memcpy(r.data(), file.data() + file.size() - r.size(), r.size());
            return app::parseSetupRecord(r);
        };
        auto same = [](const std::optional<app::SetupValues>& a,
                       const std::optional<app::SetupValues>& b) {
            return a.has_value() == b.has_value() &&
                   (!a || (a->port == b->port && a->printer == b->printer && a->path == b->path));
        };
        const auto newValues = valuesOf(written);
        const auto oldValues = valuesOf(original);
        ASSERT_TRUE(newValues.has_value());

        auto check = [&](const InjectedFault&, int, link::LinkStatus) {
            bool ok = true;
            auto expect = [&ok](bool condition, const char* what) {
                EXPECT_TRUE(condition) << what;
                ok = ok && condition;
            };
            const Bytes now = fileBytes(app::kConfigFileName);
            expect(now.size() >= prefix.size() &&
                       std::equal(prefix.begin(), prefix.end(), now.begin()),
                   "the bytes before the record changed");
            expect(now.size() <= written.size(), "the file grew past one record");
            const auto found = valuesOf(now);
            expect(same(found, oldValues) || same(found, newValues) || !found.has_value(),
                   "the next start would find a mixture of old and new values");
            expect(entries() == std::set<std::string>{app::kConfigFileName,
                                                      fs::path(newDir).filename().string()},
                   "a file was left beside the configuration");
            return ok;
        };
        testing::walkDiskFaults(
            g_total,
            inPlace ? "configuration record in place" : "configuration record behind the file",
            prepare, run, check);
    }
    ASSERT_EQ(chdir(start.c_str()), 0);
}

// The writes behind the screens, on the program's own start-up: the disk-error
// dialog is answered Cancel (and counted), and a name that is taken is
// answered OVERWRITE.
int g_prompts = 0;
class CancelEveryDiskError final : public platform::DiskErrorPrompt {
  public:
    int16_t ask(int16_t) override {
        ++g_prompts;
        return 1;
    }
};

class ScreenDiskFaultWalk : public testing::ScreenRig {
  protected:
    void SetUp() override {
        clearDirectory();
        ScreenRig::SetUp();
        platform::files().setPrompt(&cancelEvery_);
        varfile::setCommentClock([] { return varfile::CommentDateTime{2024, 7, 5, 9, 3}; });
        ui::startStatusList(desktop(), rows_);
        picture_.fill(0x5A);
        picture_[0] = 0x80;
    }
    void TearDown() override {
        faults::dosClearInjectedFailure();
        varfile::resetCommentClock();
        ScreenRig::TearDown();
    }

    // The walk of one write that makes `target` from nothing or over `old`:
    // after a failure the file is absent or old, nothing else has appeared,
    // a device error was asked about and ended with status 5; after success
    // the file is exactly what a run without a fault wrote.
    void walkWrite(const char* operation, const std::string& target, const Bytes* old,
                   const std::set<link::LinkStatus>& failures,
                   const std::function<void()>& prepareMore,
                   const std::function<link::LinkStatus()>& run,
                   const std::function<bool(const Bytes&)>& leftAfterFailure = nullptr) {
        auto prepare = [&] {
            clearDirectory();
            writeAll("KEEP.47G", keep_);
            if (old != nullptr) writeAll(target, *old);
            prepareMore();
            g_prompts = 0;
        };
        prepare();
        ASSERT_EQ(run(), status::kDone) << operation;
        const Bytes made = fileBytes(target);
        const std::set<std::string> before = [&] {
            prepare();
            return entries();
        }();
        std::set<std::string> after = before;
        after.insert(target);

        auto check = [&](const InjectedFault& fault, int, link::LinkStatus result) {
            bool ok = true;
            auto expect = [&ok](bool condition, const char* what) {
                EXPECT_TRUE(condition) << what;
                ok = ok && condition;
            };
            expect(fileBytes("KEEP.47G") == keep_, "another file was touched");
            if (result == status::kDone) {
                expect(fileBytes(target) == made, "a write that ended well left another file");
                expect(entries() == after, "files other than the one written");
                return ok;
            }
            expect(failures.count(result) == 1, "a status this write does not end with");
            if (fault.injection.errnoValue == EIO) {
                expect(result == status::kDiskError, "a device error that is not a disk error");
                expect(g_prompts == 1, "a device error not asked about exactly once");
            }
            if (leftAfterFailure) {
                expect(leftAfterFailure(fileBytes(target)), "the file was left in a wrong state");
            } else if (old != nullptr) {
                expect(fileBytes(target) == *old, "the old file changed");
            }
            expect(entries() == before, "a partial or temporary file is left");
            return ok;
        };
        testing::walkDiskFaults(g_total, operation, prepare, run, check);
    }

    link::ScreenImage picture_{};
    ui::StatusTable rows_;  // the status list the caller shows
    CancelEveryDiskError cancelEvery_;
    const Bytes keep_ = testing::varFileImage(testing::varEntry(0, "KEEP", {1, 2}));
};

TEST_F(ScreenDiskFaultWalk, TiffAndEpsSaves) {
    const Bytes old = {'a', 'n', ' ', 'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    const std::set<link::LinkStatus> failures = {status::kDiskFull, status::kDiskError,
                                                 status::kCantOpen};
    for (const bool eps : {false, true}) {
        for (const bool overwrite : {false, true}) {
            const std::string target = eps ? "COPYDISP.EPS" : "COPYDISP.TIF";
            const std::string operation = std::string(eps ? "EPS" : "TIFF") + " save" +
                                          (overwrite ? " with OVERWRITE" : " to a new name");
            walkWrite(
                operation.c_str(), target, overwrite ? &old : nullptr, failures,
                [&] {
                    script(overwrite ? std::vector<uint16_t>{platform::keys::ch('O')}
                                     : std::vector<uint16_t>{});
                },
                [&] {
                    std::string name = target;
                    ui::RememberedChoices remembered;
                    return eps ? screens::writeEps(desktop(), name, picture_, 0, remembered)
                               : screens::writeTiff(desktop(), name, picture_, 0, remembered);
                });
        }
    }
}

TEST_F(ScreenDiskFaultWalk, CommentRewrite) {
    const Bytes old =
        testing::varFileImage(testing::varEntry(4, "L", {1, 0, 0, 0, 0xFC, 0x10, 0, 0, 0, 0, 0, 0}),
                              "the comment as it was");
    const varfile::CommentField comment = varfile::typedCommentField("a new comment");
    // The comment is written in place: a write cut short may leave it partly
    // rewritten, each byte old or new, and nothing else changed.
    auto onlyTheCommentMoved = [&](const Bytes& now) {
        if (now.size() != old.size()) return false;
        for (size_t i = 0; i < now.size(); ++i) {
            const bool field =
                i >= varfile::kCommentOffset && i < varfile::kCommentOffset + varfile::kCommentSize;
            if (now[i] == old[i]) continue;
            if (!field || now[i] != comment[i - varfile::kCommentOffset]) return false;
        }
        return true;
    };
    walkWrite(
        "comment rewrite", "DATA.47L", &old,
        {status::kCantOpen, status::kInvalidFile, status::kDiskFull, status::kDiskError}, [] {},
        [&] { return varfile::rewriteComment("DATA.47L", comment); }, onlyTheCommentMoved);
}

// The import's steps as the Import screen runs them: the source read and
// converted, and stored as a new group file.
TEST_F(ScreenDiskFaultWalk, Import) {
    const std::string source = "1, 2, 3\r\n4\r\n";
    walkWrite(
        "import", "NAME.47g", nullptr, {status::kCantOpen, status::kDiskFull, status::kDiskError},
        [&] { writeAll("NAME.TXT", Bytes(source.begin(), source.end())); },
        [&]() -> link::LinkStatus {
            ascii_import::AsciiImportReader reader({}, "NAME");
            const link::LinkStatus read = ascii_import::readImportSource("NAME.TXT", reader);
            if (read != status::kDone) return read;
            const ascii_import::ImportResult parsed = reader.finish();
            if (parsed.status != status::kDone) return parsed.status;
            ui::RememberedChoices remembered;
            return screens::storeWithDialogs(desktop(), "NAME.47g", parsed.entry,
                                             varfile::kind::kGrouped, -1, remembered)
                .status;
        });
}

}  // namespace
}  // namespace korvex
