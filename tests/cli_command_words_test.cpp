// The command words send, list and show, run as main() runs them, against
// the simulated calculator on a virtual cable where they talk to one.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "cli/command_session.h"
#include "cli/command_terminal.h"
#include "platform/files/dos_file.h"
#include "print/calc_unicode.h"
#include "print/items_as_text.h"
#include "print/variable_layouts.h"
#include "tests/support/command_fixture.h"
#include "tests/support/faulting_file_system.h"
#include "tests/support/port_targets.h"
#include "tests/support/print_items_text.h"
#include "tests/support/status_printing.h"
#include "tests/support/utf8_check.h"

namespace korvex::command_test {
namespace {

using korvex::testing::appendBytes;
using korvex::testing::appendWord;
using korvex::testing::realBytes;
using korvex::testing::varEntry;

// Puts the size of the content in front of it as a word. Empty content still gives the two bytes
// of the word, which is why the empty list in the JSON listing has size 2.
Bytes counted(const Bytes& content) {
    Bytes b;
    appendWord(b, content.size());
    appendBytes(b, content);
    return b;
}

// The numbers follow one another with no count, ten bytes each. Callers put the count or the
// dimensions in front themselves.
Bytes reals(std::initializer_list<const char*> texts) {
    Bytes b;
    for (const char* t : texts) appendBytes(b, realBytes(t));
    return b;
}

// One variable of every kind of layout.
std::vector<Bytes> oneOfEachType() {
    // A list begins with its count as a word, while the vector and the matrix below begin with two
    // single bytes. The matrix values go in row by row: 1 2, then 3 4.
    Bytes list;
    appendWord(list, 3);
    appendBytes(list, reals({"1", "-2.5", "1E-20"}));
    Bytes vector = {0, 2};
    appendBytes(vector, reals({"3", "4"}));
    Bytes matrix = {2, 2};
    appendBytes(matrix, reals({"1", "2", "3", "4"}));
    Bytes picture;
    // 1008 bytes are 63 rows of 16 bytes, 128 pixels across.
    appendWord(picture, 1008);
    appendBytes(picture, korvex::testing::patternBytes(1008, 5));
    Bytes range = {0, 0, 0};
    for (int i = 1; i <= 9; ++i) appendBytes(range, realBytes(std::to_string(i)));
    // Three zero bytes and six reals come first, then the number of functions, and for the one
    // function its flag byte and its counted text. The count has to agree with what follows it.
    Bytes gdb = {0, 0, 0};
    for (int i = 1; i <= 6; ++i) appendBytes(gdb, realBytes(std::to_string(i)));
    gdb.push_back(1);     // one function
    gdb.push_back(0x81);  // y1, selected
    appendBytes(gdb, counted({0x33, 'X', 0x4A}));
    // Other tests pick entries by position, entries[4] for the matrix and index 10 for the
    // picture, so a new kind belongs at the end.
    return {
        varEntry(0, "X", realBytes("-5")),
        varEntry(1, "Z", reals({"1", "-2"})),
        varEntry(4, "L1", list),
        varEntry(2, "V", vector),
        varEntry(6, "M", matrix),
        varEntry(12, "S", counted({'H', 'I', 0xC1})),
        varEntry(10, "Y1", counted({0x32, 1, '2', 0x70, 0x33, 'X'})),
        varEntry(18, "PROG", counted({0x33, 'A', 0x6F, 0x33, 'B'})),
        varEntry(13, "GD", gdb),
        varEntry(24, "RNG", range),
        varEntry(17, "Pic1", picture),
    };
}

// What show must write for one entry: the layouts' own items, each line in
// Unicode, each image as its caption and its blocks.
std::string shownText(const Bytes& entry) {
    print::PrintItems items;
    // The expected text comes from the same layouts the command uses, so comparing with it checks
    // how show puts the items together, not the layouts themselves. Literal lines in the tests
    // cover those.
    EXPECT_EQ(print::layoutVariable(entry.data(), entry.size(), items), link::status::kDone);
    std::string text;
    for (const print::PrintItem& item : items) {
        // A blank line adds its line end alone; whatever codes the item might hold are not looked
        // at.
        if (item.kind == print::PrintItem::Kind::BlankLine) {
            text += "\n";
            continue;
        }
        for (uint8_t code : item.codes) text += print::calcCodeUtf8(code);
        text += "\n";
        // The caption has had its line end by now, so the blocks start on a line of their own.
        if (item.kind == print::PrintItem::Kind::Image) text += print::imageAsBlocks(item.image);
    }
    return text;
}

// Entries are joined in order with nothing between them. This is the data part of a group file;
// writeFile puts the rest around it.
Bytes section(const std::vector<Bytes>& entries) {
    Bytes data;
    for (const Bytes& e : entries) appendBytes(data, e);
    return data;
}

TEST_F(CommandTest, ShowWritesEveryVariableAsTheLayoutsLayItOut) {
    const std::vector<Bytes> entries = oneOfEachType();
    writeFile("ALL.47G", section(entries));
    std::string expected;
    for (const Bytes& e : entries) expected += shownText(e);

    const CommandRun r = run({"show", "ALL.47G"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    // A few lines read as a user reads them.
    EXPECT_NE(r.out.find("X         ⁻5\n"), std::string::npos);
    // The third byte of S is 0xC1 in the calculator's character set and has to come out as theta.
    EXPECT_NE(r.out.find("S        \"HIθ\"\n"), std::string::npos);
    EXPECT_NE(r.out.find(" PROGRAM: PROG\n"), std::string::npos);
}

TEST_F(CommandTest, ShowOfASingleVariableFileAndOfSeveralFiles) {
    const std::vector<Bytes> entries = oneOfEachType();
    // A single-variable file shows its first variable only, as it prints.
    writeFile("X.47N", section({entries[0], entries[1]}));
    writeFile("M.47M", entries[4]);
    const CommandRun r = run({"show", "X.47N", "M.47M"});
    EXPECT_EQ(r.status, 0) << r.err;
    // entries[1] is in X.47N too but must not appear. The group file in the test before shows that
    // the same entry is written when the file is a group.
    EXPECT_EQ(r.out, shownText(entries[0]) + shownText(entries[4]));
}

TEST_F(CommandTest, ShowFailuresAndUsage) {
    writeFile("X.47N", varEntry(0, "X", realBytes("1")));
    writeFile("BAD.47G", varEntry(11, "Q", Bytes{1, 2}));
    // Only the beginning of the error text is compared, because more may follow it, such as the
    // hint to try --help. An error shorter than errStart still fails the comparison.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string errStart;
    } cases[] = {
        {"missing file",
         {"show", "NONE.47G", "X.47N"},
         1,
         "korvex: NONE.47G: Can't open file (No such file or directory)\n"},
        {"type without a layout",
         {"show", "BAD.47G"},
         1,
         "korvex: BAD.47G: Invalid File (not a valid variable file)\n"},
        {"no file", {"show"}, 2, "korvex show: no file to show\n"},
        {"unknown option", {"show", "--wide", "X.47N"}, 2, "korvex show: unknown option --wide\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandRun r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart);
    }
    // The files that can be shown still are.
    EXPECT_EQ(run({"show", "NONE.47G", "X.47N"}).out, shownText(varEntry(0, "X", realBytes("1"))));
}

TEST_F(CommandTest, ShowNeverWritesAControlByte) {
    // Names and string contents with every byte value, a picture of each
    // pattern: nothing but line ends and printable characters comes out.
    std::vector<Bytes> entries;
    // 32 names of eight bytes cover the 256 values. The first name begins with a zero byte, which
    // survives because the name is built as a std::string and not from a C string.
    for (int first = 0; first < 256; first += 8) {
        std::string name;
        for (int b = first; b < first + 8; ++b) name.push_back(static_cast<char>(b));
        entries.push_back(varEntry(0, name, realBytes("1")));
    }
    Bytes all;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never reach the end.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
    entries.push_back(varEntry(12, "S", counted(all)));
    entries.push_back(varEntry(10, "E", counted(all)));
    writeFile("NAMES.47G", section(entries));

    const CommandRun r = run({"show", "NAMES.47G"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<char32_t> chars;
    // Decoding comes first since a control character is a matter of code points, not bytes. Output
    // that is not well-formed UTF-8 fails here.
    ASSERT_TRUE(korvex::testing::decodeUtf8(r.out, chars));
    for (char32_t c : chars) {
        if (c == '\n') continue;
        ASSERT_FALSE(korvex::testing::isControlCharacter(c))
            << std::hex << static_cast<uint32_t>(c);
    }
}

TEST_F(CommandTest, ShowInTheCLocaleIsAscii) {
    // Every kind of layout, names with every byte value and a string of every
    // code: nothing outside printable ASCII but the line ends.
    std::vector<Bytes> entries = oneOfEachType();
    for (int first = 0; first < 256; first += 8) {
        std::string name;
        for (int b = first; b < first + 8; ++b) name.push_back(static_cast<char>(b));
        // 1E-5 brings in the exponent sign and the raised minus, two symbols that have no ASCII
        // form of their own.
        entries.push_back(varEntry(0, name, realBytes("1E-5")));
    }
    Bytes all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
    entries.push_back(varEntry(12, "STR", counted(all)));
    writeFile("ALL.47G", section(entries));

    useLocale("C");
    const CommandRun r = run({"show", "ALL.47G"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (char c : r.out) {
        // Bytes from 0x80 up fail whether char is signed or not: they are negative in the one case
        // and above 0x7F in the other. The cast prints the offending byte as a number.
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << static_cast<int>(c);
    }
    // The calculator's symbols in their ASCII spellings, the picture in ASCII.
    EXPECT_NE(r.out.find("X         -5\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("S        \"HItheta\"\n"), std::string::npos);
    EXPECT_NE(r.out.find("1E-5\n"), std::string::npos);
    // The top edge of the picture's frame: 64 characters for 128 pixels, so a character stands for
    // two pixels across.
    EXPECT_NE(r.out.find("\n+" + std::string(64, '-') + "+\n"), std::string::npos);

    // The same files in UTF-8 as before.
    useLocale("C.UTF-8");
    const CommandRun utf8 = run({"show", "ALL.47G"});
    EXPECT_NE(utf8.out.find("X         ⁻5\n"), std::string::npos);
    EXPECT_NE(utf8.out.find("1ᴇ⁻5\n"), std::string::npos);
}

TEST_F(CommandTest, ListShowsNameTypeAndCommentOfEachFile) {
    writeFile("GROUP1.47G", section({varEntry(0, "A", realBytes("1"))}), "Two things");
    writeFile("X.47N", varEntry(0, "XVAL", realBytes("2")), "A real");
    writeFile("MEM.47B", korvex::testing::backupEntry({Bytes{1}, Bytes{2}, Bytes{3}}), "Memory");

    CommandRun r = run({"list"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The rows come as backup, single variable, group, although the files were made in another
    // order. The single-variable file goes by the name inside it, XVAL, not by its file name X;
    // the other two go by their file names.
    EXPECT_EQ(r.out,
              "MEM       BCKUP  Memory\n"
              "XVAL      REAL   A real\n"
              "GROUP1    GROUP  Two things\n");

    EXPECT_EQ(run({"list", "--group"}).out, "GROUP1    GROUP  Two things\n");
    EXPECT_EQ(run({"list", "--backup"}).out, "MEM       BCKUP  Memory\n");

    ASSERT_EQ(::mkdir("sub", 0755), 0);
    ASSERT_EQ(::chdir("sub"), 0);
    // The new directory is empty, so a first row that starts with MEM can only come from the
    // parent.
    r = run({"list", "--dir", ".."});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, 4), "MEM ");
    ASSERT_EQ(::chdir(".."), 0);

    // Two filters at once and an option without its value are usage errors with status 2. A
    // directory that cannot be entered is a failure of the run, with status 1.
    EXPECT_EQ(run({"list", "--group", "--backup"}).status, 2);
    EXPECT_EQ(run({"list", "--dir"}).status, 2);
    r = run({"list", "--dir", "no-such-dir"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvex list: cannot change to no-such-dir: No such file or directory\n");
}

TEST_F(CommandTest, ListJsonIsOneArrayThatAJsonReaderReadsBack) {
    // Two character sets meet in this file: byte 0x82 of the comment is é in the DOS code page,
    // while 0xC1 in the variable name is the calculator's theta. Each has to go through its own
    // conversion to UTF-8.
    writeFile("GROUP1.47G",
              section({varEntry(0, "A", realBytes("1")), varEntry(4, "L\xC1", counted({}))}),
              "Caf\x82 list");
    writeFile("X.47N", varEntry(0, "XVAL", realBytes("2")), "A real");
    writeFile("MEM.47B", korvex::testing::backupEntry({Bytes{1}, Bytes{2}, Bytes{3}}), "Memory");
    // A group file whose checksum does not match: listed, but unread.
    Bytes damaged = korvex::testing::varFileImage(varEntry(0, "B", realBytes("3")), "Damaged");
    // Flipping all bits of the last byte is sure to change it, whatever its value was.
    damaged.back() ^= 0xFF;
    ASSERT_TRUE(korvex::testing::writeBytes("BAD.47G", damaged));

    useLocale("C");  // JSON is UTF-8 whatever the locale
    const CommandRun r = run({"list", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // With the last argument false, bad JSON gives a discarded value instead of an exception, so
    // the check below can print the text that was not JSON.
    const nlohmann::json files = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(files.is_discarded()) << r.out;
    ASSERT_TRUE(files.is_array());
    // The count has to hold before the elements are indexed: on a const value the library does not
    // check the index.
    ASSERT_EQ(files.size(), 4u) << r.out;
    // In the order of the text listing.
    EXPECT_EQ(files[0]["file"], "MEM.47B");
    EXPECT_EQ(files[0]["kind"], "BCKUP");
    EXPECT_EQ(files[1]["file"], "X.47N");
    EXPECT_EQ(files[1]["kind"], "REAL");
    EXPECT_EQ(files[1]["comment"], "A real");
    EXPECT_EQ(files[1]["size"], korvex::testing::fileBytes("X.47N").size());
    // The size of a variable is that of its data alone, ten bytes for a real, while the size of
    // the file above counts the whole file.
    EXPECT_EQ(files[1]["variables"],
              nlohmann::json::parse(R"([{"name": "XVAL", "type": "REAL", "size": 10}])"));

    const nlohmann::json* group = nullptr;
    const nlohmann::json* bad = nullptr;
    // The group and the damaged file are looked up by name, so their order does not matter. The
    // pointers lead into files and hold as long as it does.
    for (const nlohmann::json& f : files) {
        if (f["file"] == "GROUP1.47G") group = &f;
        if (f["file"] == "BAD.47G") bad = &f;
    }
    ASSERT_NE(group, nullptr);
    EXPECT_EQ((*group)["kind"], "GROUP");
    EXPECT_EQ((*group)["comment"], "Café list");
    EXPECT_EQ((*group)["variables"],
              nlohmann::json::parse(R"([{"name": "A", "type": "REAL", "size": 10},
                                        {"name": "Lθ", "type": "LIST", "size": 2}])"));
    ASSERT_NE(bad, nullptr);
    // A file that could not be read still has its variables key, with an empty array, so a reader
    // need not test for the key.
    EXPECT_EQ((*bad)["variables"], nlohmann::json::array());
    EXPECT_EQ((*bad)["error"], "Invalid File");

    // The filters and --dir as for the text listing.
    const nlohmann::json backups = nlohmann::json::parse(run({"list", "--backup", "--json"}).out);
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(backups[0]["file"], "MEM.47B");
    ASSERT_EQ(::mkdir("empty", 0755), 0);
    EXPECT_EQ(run({"list", "--dir", "empty", "--json"}).out, "[]\n");
}

TEST_F(CommandTest, ShowJsonGivesEachVariablesValueAsTheExportWritesIt) {
    const std::vector<Bytes> entries = oneOfEachType();
    writeFile("ALL.47G", section(entries), "Every type");
    writeFile("MEM.47B", korvex::testing::backupEntry({Bytes{1}, Bytes{2, 3}, Bytes{4}}), "Memory");

    useLocale("C");
    const CommandRun r = run({"show", "--json", "ALL.47G", "NONE.47G", "MEM.47B"});
    // One file that cannot be opened makes the status 1, yet the files on both sides of it are
    // written.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "korvex: NONE.47G: Can't open file (No such file or directory)\n");
    const nlohmann::json files = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(files.is_discarded()) << r.out;
    // The missing file keeps its place as an element of its own, so the results line up with the
    // arguments.
    ASSERT_EQ(files.size(), 3u);

    const nlohmann::json& all = files[0];
    EXPECT_EQ(all["file"], "ALL.47G");
    EXPECT_EQ(all["kind"], "GROUP");
    EXPECT_EQ(all["comment"], "Every type");
    const nlohmann::json& vars = all["variables"];
    ASSERT_EQ(vars.size(), entries.size());
    // The index is the position in oneOfEachType(). Y1, GD and RNG, at 6, 8 and 9, are not
    // compared by value here.
    struct Case {
        size_t index;
        const char* name;
        const char* type;
        const char* value;  // JSON
    } cases[] = {
        {0, "X", "REAL", R"("-5.0000000000000E+0")"},
        {1, "Z", "CPLX", R"(["1.0000000000000E+0", "-2.0000000000000E+0"])"},
        {2, "L1", "LIST",
         R"(["1.0000000000000E+0", "-2.5000000000000E+0", "1.0000000000000E-20"])"},
        {3, "V", "VECTR", R"(["3.0000000000000E+0", "4.0000000000000E+0"])"},
        {4, "M", "MATRX",
         R"([["1.0000000000000E+0", "2.0000000000000E+0"],
             ["3.0000000000000E+0", "4.0000000000000E+0"]])"},
        {5, "S", "STRNG", R"("HIθ")"},
        {7, "PROG", "PRGM", R"("A\nB")"},
        {10, "Pic1", "PIC", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const nlohmann::json& v = vars[c.index];
        EXPECT_EQ(v["name"], c.name);
        EXPECT_EQ(v["type"], c.type);
        // Both sides are compared as parsed JSON, so spacing and line breaks in the table do not
        // count.
        EXPECT_EQ(v["value"], nlohmann::json::parse(c.value)) << v.dump();
        EXPECT_TRUE(v["size"].is_number_unsigned());
    }
    // The number texts are the export's very own.
    useLocale("C.UTF-8");
    const CommandRun exportRun = run({"export", "ALL.47G"});
    ASSERT_EQ(exportRun.status, 0) << exportRun.err;
    // The export names its file after the variable, X, not after ALL.47G, and ends the number with
    // a line end that the JSON value lacks.
    const Bytes exported = korvex::testing::fileBytes("X.csv");
    EXPECT_EQ(std::string(exported.begin(), exported.end()),
              vars[0]["value"].get<std::string>() + "\n");

    EXPECT_EQ(files[1]["file"], "NONE.47G");
    // The JSON carries the short message only; the system's reason in brackets goes to standard
    // error.
    EXPECT_EQ(files[1]["error"], "Can't open file");
    EXPECT_EQ(files[2]["variables"][0]["type"], "BCKUP");
    // The parts are the lengths of the backup's three sections, which were made with one, two and
    // one bytes.
    EXPECT_EQ(files[2]["variables"][0]["parts"], nlohmann::json::parse("[1, 2, 1]"));
}

// A directory that cannot be searched is no empty directory: the reason is
// given and the run fails. An empty one lists nothing and succeeds.
TEST_F(CommandTest, ListOfADirectoryThatCannotBeReadSaysWhy) {
    writeFile("X.47N", varEntry(0, "XVAL", realBytes("2")), "A real");
    ASSERT_EQ(::mkdir("empty", 0755), 0);
    CommandRun r = run({"list", "--dir", "empty"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");

    struct Case {
        const char* what;
        int errnoValue;
        const char* err;
    };
    const Case cases[] = {
        {"no permission", EACCES,
         "korvex list: the directory could not be read: Permission denied\n"},
        {"a device failure", EIO,
         "korvex list: the directory could not be read: Input/output error\n"},
        {"removed meanwhile", ENOENT,
         "korvex list: the directory could not be read: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the directory search is made to fail. The failure is cleared right after the run
        // and before the checks, so it cannot reach into the next case.
        faults::dosInjectFailure(c.errnoValue, platform::DosOperation::Find);
        r = run({"list"});
        faults::dosClearInjectedFailure();
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }

    // The permission bits themselves, where they bind (not for root).
    if (::geteuid() != 0) {
        ASSERT_EQ(::mkdir("locked", 0755), 0);
        // With only the search bit set, changing to the directory works and reading it fails. That
        // leads to the second of list's two messages, not to "cannot change to". The bits are put
        // back as soon as the run is over.
        ASSERT_EQ(::chmod("locked", 0100), 0);  // may be entered, not read
        r = run({"list", "--dir", "locked"});
        ::chmod("locked", 0755);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "korvex list: the directory could not be read: Permission denied\n");
    }
}

// A write to standard output that fails fails every command word, with the
// reason; nothing else about the run changes.
TEST_F(CommandTest, AFailedWriteToStandardOutputIsAFailedRun) {
    writeFile("X.47N", varEntry(0, "XVAL", realBytes("2")), "A real");
    {
        // The block closes the stream, so the numbers are in the file before import reads it.
        std::ofstream text("numbers.txt");
        text << "1 2 3\n";
    }
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string start;  // what the message begins with
    };
    const Case cases[] = {
        {"list", {"list"}, "korvex list"},
        {"show", {"show", "X.47N"}, "korvex show"},
        {"import", {"import", "numbers.txt", "--name", "N", "--list"}, "korvex import"},
        // The reason of the failed row comes first, whether or not the row
        // itself could be written.
        {"send of a missing file",
         {"send", "NONE.47G"},
         "korvex: NONE: Can't open file (No such file or directory)\nkorvex send"},
        {"help", {"list", "--help"}, "korvex list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The pointers lead into the strings of the case, which outlive the call.
        std::vector<const char*> argv = {"korvex"};
        for (const std::string& a : c.args) argv.push_back(a.c_str());
        // /dev/full opens like any file but refuses each write for lack of space. The stream is
        // buffered, so the refusal may show only when it is flushed, and the command has to notice
        // it even then.
        std::FILE* full = std::fopen("/dev/full", "w");
        ASSERT_NE(full, nullptr);
        std::FILE* err = std::tmpfile();
        const int status =
            app::runCommandWord(static_cast<int>(argv.size()), argv.data(), full, err);
        std::fclose(full);
        // A temporary file vanishes when it is closed, so the message is read first.
        const std::string message = readAll(err);
        std::fclose(err);
        EXPECT_EQ(status, 1);
        const std::string reason = ": standard output: No space left on device\n";
        // The sizes are unsigned: with a message shorter than the reason, the subtraction below
        // would wrap to a huge offset and substr would throw.
        ASSERT_GE(message.size(), reason.size()) << message;
        EXPECT_EQ(message.substr(message.size() - reason.size()), reason) << message;
        EXPECT_EQ(message.substr(0, c.start.size()), c.start) << message;
    }
    // The import was stored all the same: only its row was lost.
    EXPECT_EQ(run({"list", "--group"}).out.substr(0, 10), "N         ");
    // Nothing to write is no failure.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* err = std::tmpfile();
    // Two filters that exclude each other make a usage error, which goes to err. Since nothing was
    // meant for standard output, the status is the 2 of the usage error and not the 1 of a failed
    // write.
    const char* argv[] = {"korvex", "list", "--all", "--group"};
    EXPECT_EQ(app::runCommandWord(4, argv, full, err), 2);
    std::fclose(full);
    std::fclose(err);
}

TEST_F(CommandTest, SendRowsAndExitStatus) {
    writeFile("DEMO.47G",
              section({varEntry(0, "A", realBytes("1")), varEntry(0, "B", realBytes("2"))}));
    writeFile("B.47N", varEntry(0, "B", realBytes("3")));
    // One status covers the whole run: in the last case the second file arrives, but the missing
    // first one still makes it 1. Its row leaves the type column blank, as there was no file to
    // read a type from.
    struct Case {
        const char* what;
        zq47::Policy policy;
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {"accepted", zq47::Policy::Accept, {"send", "DEMO.47G"}, 0, "DEMO      GROUP  Done\n"},
        {"refused",
         zq47::Policy::Refuse,
         {"send", "DEMO.47G"},
         1,
         "DEMO      GROUP  Not Accepted\n"},
        {"single variable skipped",
         zq47::Policy::Skip,
         {"send", "B.47N"},
         1,
         "B         REAL   Skipped\n"},
        {"missing file, then one sent",
         zq47::Policy::Accept,
         {"send", "--port", "1", "NONE.47G", "B.47N"},
         1,
         "NONE             Can't open file\nB         REAL   Done\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The calculator is the same one throughout, so its memory carries over from case to case.
        // The policy is set while no session runs, since each case starts its own and stops it
        // before the checks.
        calc_.setPolicy(c.policy);
        startCalculator();
        const CommandRun r = run(c.args);
        session_.stop();
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    // What was accepted arrived as it was in the file.
    const zq47::Variable* a = calc_.find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->data, realBytes("1"));
    const zq47::Variable* b = calc_.find("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->data, realBytes("3"));
}

TEST_F(CommandTest, SendUsageAndPortErrors) {
    writeFile("B.47N", varEntry(0, "B", realBytes("3")));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {"no file", {"send"}, 2, "korvex send: no file to send\nTry 'korvex send --help'.\n"},
        {"bad port",
         {"send", "--port", "5", "B.47N"},
         2,
         "korvex send: --port takes 1, 2, 3 or 4\nTry 'korvex send --help'.\n"},
        {"port without a cable",
         {"send", "--port", "4", "B.47N"},
         1,
         "korvex send: COMM PORT #4 is unavailable.\n"
         "korvex: /nonexistent/parport: no such device\n"},
    };
    // From inside the korvex namespace, testing means korvex::testing and not GoogleTest's
    // namespace. Only the last case gets as far as opening a port; the others end at their
    // arguments.
    testing::setPortTarget(4, "/nonexistent/parport");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CommandRun r = run(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // Help that was asked for goes to standard output with status 0, unlike the usage errors
    // above, which leave standard output empty.
    const CommandRun help = run({"send", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, 12), "usage: korve");
}

// Every command word that opens the port follows the message with the path
// behind the port and why it could not be had.
TEST_F(CommandTest, UnavailablePortIsFollowedByItsCause) {
    writeFile("B.47N", varEntry(0, "B", realBytes("3")));
    // Both files have to live until the loop is done, as the cases hold their paths.
    korvex::testing::TempCableFile shortFile;
    ASSERT_TRUE(shortFile.write(Bytes(10, 'x')));
    korvex::testing::TempCableFile noMagic;
    // 4096 bytes pass the check of the size, so the zeros get as far as the check of the magic.
    // The ten bytes of the other file fail at the size already.
    ASSERT_TRUE(noMagic.write(Bytes(4096, 0)));
    struct Case {
        std::vector<std::string> args;
        // What the port is set to, which may begin with "cable:" before the path. The message
        // names the bare path, as the last case shows.
        std::string target;
        std::string err;
    } cases[] = {
        {{"send", "B.47N"},
         "/dev/null",
         "korvex send: COMM PORT #1 is unavailable.\n"
         "korvex: /dev/null: not a parallel-port device\n"},
        {{"receive", "--group", "G"},
         shortFile.target(),
         "korvex receive: COMM PORT #1 is unavailable.\n"
         "korvex: " +
             shortFile.path() + ": not a cable file (wrong size)\n"},
        {{"capture", "shot.tif"},
         noMagic.target(),
         "korvex capture: COMM PORT #1 is unavailable.\n"
         "korvex: " +
             noMagic.path() + ": not a cable file (wrong magic)\n"},
        {{"send", "B.47N"},
         "cable:/nonexistent-korvex/cable",
         "korvex send: COMM PORT #1 is unavailable.\n"
         "korvex: /nonexistent-korvex/cable: no such directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        // No case gives --port and there is no configuration file, so each command opens port 1,
        // whose target is replaced for every case.
        testing::setPortTarget(1, c.target);
        const CommandRun r = run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CommandTest, PortFromTheConfigurationFileWhichStaysAsItWas) {
    // A record naming LPT2, the LASERJET printer and a data directory.
    Bytes record(77, 0);
    const std::string signature = "Qwentix";
    std::copy(signature.begin(), signature.end(), record.begin());
    record[8] = 2;
    record[9] = 1;
    const std::string dataDir = "/";
    std::copy(dataDir.begin(), dataDir.end(), record.begin() + 10);
    ASSERT_TRUE(korvex::testing::writeBytes("KORVEXP.CF", record));
    writeFile("B.47N", varEntry(0, "B", realBytes("3")));
    // The cable is moved from its usual port to port 2, and port 1 leads nowhere. A send that
    // succeeds can therefore only have taken its port from the file.
    testing::clearPortTargets();
    testing::setPortTarget(2, cable_.target());
    testing::setPortTarget(1, "/nonexistent/parport");
    startCalculator();

    CommandRun r = run({"send", "B.47N"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "B         REAL   Done\n");
    // The data directory was not applied and nothing was written back.
    EXPECT_EQ(platform::dosGetCurrentDir(), dir_.path());
    std::ifstream in("KORVEXP.CF", std::ios::binary);
    // The whole file is compared, so a changed byte and a changed length are both noticed.
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), record);

    // --port wins over the file.
    r = run({"send", "--port", "1", "B.47N"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "korvex send: COMM PORT #1 is unavailable.\n"
              "korvex: /nonexistent/parport: no such device\n");
}

TEST_F(CommandTest, InterruptAbortsTheTransferCleanly) {
    // The calculator's user takes a long time to answer; SIGINT meanwhile
    // stops the send as Esc stops it on the Send screen.
    writeFile("B.47N", varEntry(0, "B", realBytes("3")));
    // The three seconds of silence leave ample time for the signal to arrive while the send is
    // still waiting.
    zq47::Fault pause;
    std::string error;
    ASSERT_TRUE(zq47::parseFault("pause:3000,on=cts", pause, error)) << error;
    calc_.faults().add(pause);
    startCalculator();
    std::thread interrupter([] {
        // SIGINT would end the test program if it came before the command had its handler in
        // place, so the thread holds it back until the link is armed. After 500 waits of 10 ms,
        // about five seconds, it is sent anyway.
        for (int i = 0; i < 500 && !link::linkArmed(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // A little more time lets the send settle into its wait for the answer, well inside the
        // pause.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ::kill(::getpid(), SIGINT);
    });
    const CommandRun r = run({"send", "B.47N"});
    interrupter.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "B         REAL   User Abort\n");
    // The session is stopped before the memory is looked at, so the calculator is no longer at
    // work on it. B must be absent altogether, not stored in part.
    session_.stop();
    EXPECT_EQ(calc_.find("B"), nullptr);
}

// The interrupting signals are the command's only while its session lives:
// an interruption is remembered from none at the start, and the handler
// found before is back at the end.
TEST(CommandSession, HandlesTheInterruptingSignalsWhileItLives) {
    // A handler may write only to such a variable. It is static because a lambda that captured it
    // could not be turned into a plain function pointer.
    static volatile sig_atomic_t before = 0;
    struct sigaction counting {};
    counting.sa_handler = [](int) { before = before + 1; };
    sigemptyset(&counting.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(sigaction(SIGHUP, &counting, &previous), 0);
    // An interruption is left over on purpose before the session begins. The first check inside
    // the block shows that the session starts without it.
    cli::interruptCommand();
    {
        cli::CommandSession session;
        EXPECT_FALSE(cli::commandInterrupted());
        // raise() returns only after the handler has run, so the flag can be read on the next
        // line. The count staying at 0 shows that the session's handler ran in place of the
        // counting one.
        raise(SIGHUP);
        EXPECT_TRUE(cli::commandInterrupted());
        EXPECT_EQ(before, 0);
    }
    // The session has ended with the block, so this signal reaches the counting handler again and
    // the count goes from 0 to 1.
    raise(SIGHUP);
    EXPECT_EQ(before, 1);
    // The handler and the interruption flag belong to the whole process, so both are put back for
    // the tests that run after this one.
    sigaction(SIGHUP, &previous, nullptr);
    cli::resetCommandInterrupted();
}

}  // namespace
}  // namespace korvex::command_test
