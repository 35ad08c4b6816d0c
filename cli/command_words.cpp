/*
 * Turns a command line into the run of one command word and its exit status. runCommandWord finds
 * argv[1] in kWords, answers --help before parsing, checks the other arguments against the word's
 * option table, fills a CommandContext and calls the word's runner. The status of a run or of
 * --help passes through checkOutput, so that lost output cannot end as success. isCommandWord and
 * nearestCommandWord search the same table, the second by typing distance, to find the word a
 * misspelt one was meant to be.
 */
#include "cli/command_words.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "cli/capture_command.h"
#include "cli/collect_command.h"
#include "cli/command_context.h"
#include "cli/command_terminal.h"
#include "cli/export_command.h"
#include "cli/import_command.h"
#include "cli/join_command.h"
#include "cli/list_command.h"
#include "cli/print_command.h"
#include "cli/receive_command.h"
#include "cli/send_command.h"
#include "cli/show_command.h"
#include "cli/split_command.h"
#include "cli/watch_command.h"
#include "platform/files/dos_file.h"
#include "platform/terminal/locale_charset.h"

namespace korvex::cli {

// This list is text of its own, not built from kWords: a word added to the table, or an option
// changed below, has to be changed here too. The last line states the values of kCommandDone,
// kCommandNotDone and kCommandUsage.
const char kCommandWordsHelp[] =
    "Commands (run without the full-screen interface; 'korvex COMMAND --help'):\n"
    "  send [--port N] FILE...        send variable files to the calculator\n"
    "  receive [--port N] (--group NAME [--image FILE] | --backup) [--overwrite]\n"
    "          [--dir DIR]            store what the calculator's user sends\n"
    "  capture [--port N] [--scale K] [--overwrite] [--show] FILE\n"
    "                                 the calculator's display as .tif, .eps or .png\n"
    "  collect [--port N] [--dir DIR] [--prefix NAME]\n"
    "                                 store transfer after transfer as NAME001...\n"
    "  watch [--port N] [--frames N] [--save DIR]\n"
    "                                 the calculator's display live in the terminal\n"
    "  print [--printer DEST] [--kind ep|lj] FILE...\n"
    "                                 print variable files\n"
    "  show [--json|--blocks] FILE... the variables of files as text, or pictures\n"
    "  list [--dir DIR] [--group|--backup|--all] [--json]\n"
    "                                 the variable files of a directory\n"
    "  import [--dir DIR] TEXT --name NAME (--list|--vector|--matrix RxC) [--complex]\n"
    "                                 numbers of a text file as NAME.47G\n"
    "  export [--format csv|tsv|txt|png] [--dir DIR] [...] FILE...\n"
    "                                 every variable as a CSV, TSV, text or PNG file\n"
    "  split [--dir DIR] [--overwrite] FILE.47G\n"
    "                                 one single-variable file per variable\n"
    "  join [--overwrite] OUT.47G FILE...\n"
    "                                 the variables of the files as one group file\n"
    "Exit status: 0 when every row is Done, 1 when any is not, 2 for a usage error.\n";

namespace {

using Runner = int (*)(CommandContext&, CommandTerminal&);

// options is a view and usage a plain pointer, so what they refer to must live as long as the
// table; the arrays and texts below are at namespace scope for the whole run of the program.
struct CommandWord {
    std::string_view word;
    std::span<const CommandOption> options;
    const char* usage;
    Runner run;
};

// The flag is true for an option that is followed by a value, as in --port N, and false for a bare
// switch such as --overwrite.
constexpr CommandOption kPortOnly[] = {{"--port", true}};
// The table says which options exist, not how they combine: that --group and --backup are
// alternatives, or that --image belongs with --group, is not expressed here.
constexpr CommandOption kReceiveOptions[] = {{"--port", true},    {"--group", true},
                                             {"--backup", false}, {"--overwrite", false},
                                             {"--dir", true},     {"--image", true}};
// --show is a switch although a FILE may follow it: that FILE is a plain argument of the command,
// not the option's value.
constexpr CommandOption kCaptureOptions[] = {
    {"--port", true}, {"--scale", true}, {"--overwrite", false}, {"--show", false}};
constexpr CommandOption kCollectOptions[] = {{"--port", true}, {"--dir", true}, {"--prefix", true}};
constexpr CommandOption kWatchOptions[] = {{"--port", true}, {"--frames", true}, {"--save", true}};
constexpr CommandOption kPrintOptions[] = {{"--printer", true}, {"--kind", true}};
// Of the three shapes, --matrix alone takes a value, its RxC; --list and --vector are switches.
constexpr CommandOption kImportOptions[] = {{"--dir", true},    {"--name", true},
                                            {"--list", false},  {"--vector", false},
                                            {"--matrix", true}, {"--complex", false}};
constexpr CommandOption kExportOptions[] = {{"--dir", true},
                                            {"--format", true},
                                            {"--column", false},
                                            {"--scale", true},
                                            {"--overwrite", false}};
constexpr CommandOption kSplitOptions[] = {{"--dir", true}, {"--overwrite", false}};
constexpr CommandOption kJoinOptions[] = {{"--overwrite", false}};
constexpr CommandOption kListOptions[] = {
    {"--dir", true}, {"--group", false}, {"--backup", false}, {"--all", false}, {"--json", false}};
constexpr CommandOption kShowOptions[] = {{"--json", false}, {"--blocks", false}};

// Each usage text is what --help writes, unchanged, to standard output. The port range in these
// texts has to agree with parsePort, which refuses anything but 1 to 4.
const char kSendUsage[] =
    "usage: korvex send [--port N] FILE...\n"
    "Sends each variable file to the calculator, as the Send screen does, and\n"
    "writes one line per file: name, type and status.\n"
    "  --port N   the parallel port of the link cable, 1 to 4 (LPT1 to LPT4)\n";
const char kReceiveUsage[] =
    "usage: korvex receive [--port N] (--group NAME [--image FILE] | --backup)\n"
    "                      [--overwrite] [--dir DIR]\n"
    "Waits for the calculator's user to send, then stores every variable in\n"
    "NAME.47g (--group) or the backup in BACKUP.47B (--backup), as the Receive\n"
    "screen does, and writes one line per row: name, type and status.\n"
    "  --port N     the parallel port of the link cable, 1 to 4\n"
    "  --image FILE a print-screen image sent alone is written as FILE (.tif,\n"
    "               .eps or .png); without it, it is Skipped\n"
    "  --overwrite  replace an existing file (otherwise nothing is received)\n"
    "  --dir DIR    store in DIR instead of the current directory\n";
const char kCaptureUsage[] =
    "usage: korvex capture [--port N] [--scale K] [--overwrite] FILE\n"
    "       korvex capture [--port N] --show [FILE]\n"
    "Fetches the calculator's display and writes FILE, exactly that name, as\n"
    "TIFF (.tif), EPS (.eps) or PNG (.png), by its extension in any case.\n"
    "  --show      draw the display in the terminal in block characters (and\n"
    "              write FILE too when it is given)\n"
    "  --overwrite replace an existing FILE (otherwise nothing is fetched)\n"
    "  --port N    the parallel port of the link cable, 1 to 4\n"
    "  --scale K   each display pixel as K x K pixels of a PNG file (1 to 16)\n";
// Five characters of prefix and the three digits make 8, the longest base name of a variable file;
// the default gives CALC001, which is 7.
const char kCollectUsage[] =
    "usage: korvex collect [--port N] [--dir DIR] [--prefix NAME]\n"
    "Receives one transfer after another on the same cable, as calculators are\n"
    "plugged in in turn, and stores each under the next free numbered name:\n"
    "NAME001.47G for variables, NAME001.47B for a backup, NAME001.png for a\n"
    "print-screen image sent alone. One line a transfer: the file, what it\n"
    "holds and its size; a failed transfer stores nothing and says why. No file\n"
    "is ever replaced. Ctrl-C between transfers ends it (status 0); during one,\n"
    "that transfer is given up and the status is 1.\n"
    "  --port N       the parallel port of the link cable, 1 to 4\n"
    "  --dir DIR      store in DIR instead of the current directory\n"
    "  --prefix NAME  the names' start, 1 to 5 letters and digits (default CALC)\n";
const char kWatchUsage[] =
    "usage: korvex watch [--port N] [--frames N] [--save DIR]\n"
    "Shows the calculator's display live in the terminal, asked for again and\n"
    "again as fast as the link allows: 2 x 2 pixels a character, 1 x 2 where 128\n"
    "columns fit, only what changed drawn again. The last line says frames per\n"
    "second and the link's state; when the calculator does not answer, the last\n"
    "frame stays. q or Esc ends, s saves the frame as SCREEN001.png, ... (the next\n"
    "free name); Ctrl-C ends too.\n"
    "  --port N    the parallel port of the link cable, 1 to 4\n"
    "  --frames N  end after N frames\n"
    "  --save DIR  save the frames into DIR instead of the current directory\n";
const char kPrintUsage[] =
    "usage: korvex print [--printer DEST] [--kind ep|lj] FILE...\n"
    "Prints the variables of the files as one job, as the Print screen prints\n"
    "the files marked in its list: the job ends at a file that cannot be printed\n"
    "or at a failure of the printer, and ejects its last page once. A name that\n"
    "is not there, or a backup (not printable), is passed over with its line.\n"
    "  --printer DEST  print on DEST instead of the printer of KORVEX_PRINTER: a\n"
    "                  device path, a file, |COMMAND or preview:DIR\n"
    "  --kind ep|lj    an EPSON or a LASERJET printer (default: the printer of\n"
    "                  KORVEXP.CF, else EPSON)\n";
const char kImportUsage[] =
    "usage: korvex import [--dir DIR] TEXT --name NAME\n"
    "                     (--list | --vector | --matrix RxC) [--complex]\n"
    "Reads the numbers of the ASCII file TEXT as one list, vector or R x C matrix\n"
    "of real (or, with --complex, complex) numbers and stores it as NAME.47G.\n";
const char kListUsage[] =
    "usage: korvex list [--dir DIR] [--group | --backup | --all] [--json]\n"
    "Lists the variable files of the current directory (or DIR), one a line:\n"
    "name, type and comment.\n"
    "  --group    group files only     --backup   backup files only\n"
    "  --all      every variable file (the default)\n"
    "  --json     one JSON array: for each file its name on disk, kind, size,\n"
    "             comment and variables (name, type, size)\n";
const char kShowUsage[] =
    "usage: korvex show [--json | --blocks] FILE...\n"
    "Writes the variables of each file as the printer prints them, as text in\n"
    "the locale's character set: the calculator's symbols as its characters, or\n"
    "in ASCII spellings (E, ->, pi, ...) where it has none; pictures and display\n"
    "images as block characters (in a character set without them, ASCII).\n"
    "  --json   one JSON array: for each file its name, kind, size, comment and\n"
    "           variables (name, type, size and value: the numbers as text as\n"
    "           korvex export writes them, texts as UTF-8)\n"
    "  --blocks the pictures and display images only, drawn for the terminal:\n"
    "           2 x 2 pixels a character, 1 x 2 where 128 columns fit, centred\n";

const char kExportUsage[] =
    "usage: korvex export [--dir DIR] [--format csv|tsv|txt|png] [--column]\n"
    "                     [--scale K] [--overwrite] FILE...\n"
    "Writes every variable of each file as a file named after the variable:\n"
    "numbers, lists, vectors and matrices as CSV (the default), TSV or text, with\n"
    "all 14 digits, one matrix row a line, a complex element as two fields;\n"
    "strings, equations, programs, graph databases and ranges as text in the\n"
    "locale's character set, as korvex show writes it;\n"
    "pictures and display images as PNG. korvex import reads the numbers back.\n"
    "  --column     a list or vector one element a line\n"
    "  --scale K    each pixel of a PNG file as K x K pixels (1 to 16)\n"
    "  --overwrite  replace existing files (otherwise their row is Skipped)\n"
    "  --dir DIR    write into DIR instead of the current directory\n";
const char kSplitUsage[] =
    "usage: korvex split [--dir DIR] [--overwrite] FILE.47G\n"
    "Writes each variable of the group file as a single-variable file of its\n"
    "kind (NAME.47L, NAME.47M, ...), with the default comment.\n"
    "  --overwrite  replace existing files (otherwise their row is Skipped)\n"
    "  --dir DIR    write into DIR instead of the current directory\n";
// The limits on variables and bytes are plain figures in the text, tied to no constant here, so a
// change of either limit has to be repeated by hand.
const char kJoinUsage[] =
    "usage: korvex join [--overwrite] OUT.47G FILE...\n"
    "Writes one group file of the variables of the files, in order, with the\n"
    "Grouped default comment. A name given twice, more than 1497 variables or a\n"
    "file of 43000 bytes or more is refused.\n"
    "  --overwrite  replace an existing OUT.47G\n";

// This and the five functions after it drop the terminal, which their commands do not take, so
// that they fit Runner and can stand in kWords beside the commands that do take it.
int runList(CommandContext& context, CommandTerminal&) {
    return runListCommand(context);
}
int runShow(CommandContext& context, CommandTerminal&) {
    return runShowCommand(context);
}
int runImport(CommandContext& context, CommandTerminal&) {
    return runImportCommand(context);
}
int runExport(CommandContext& context, CommandTerminal&) {
    return runExportCommand(context);
}
int runSplit(CommandContext& context, CommandTerminal&) {
    return runSplitCommand(context);
}
int runJoin(CommandContext& context, CommandTerminal&) {
    return runJoinCommand(context);
}

// The count is spelt out: one entry too many does not compile, but one too few leaves an entry
// with an empty word and a null run, which findWord would return for an empty argument. The order
// matters to nearestCommandWord, where the earlier of two equally near words wins.
const std::array<CommandWord, 12> kWords = {{
    {"send", kPortOnly, kSendUsage, runSendCommand},
    {"receive", kReceiveOptions, kReceiveUsage, runReceiveCommand},
    {"capture", kCaptureOptions, kCaptureUsage, runCaptureCommand},
    {"collect", kCollectOptions, kCollectUsage, runCollectCommand},
    {"watch", kWatchOptions, kWatchUsage, runWatchCommand},
    {"print", kPrintOptions, kPrintUsage, runPrintCommand},
    {"show", kShowOptions, kShowUsage, runShow},
    {"list", kListOptions, kListUsage, runList},
    {"import", kImportOptions, kImportUsage, runImport},
    {"export", kExportOptions, kExportUsage, runExport},
    {"split", kSplitOptions, kSplitUsage, runSplit},
    {"join", kJoinOptions, kJoinUsage, runJoin},
}};

// The match is exact, case included, so "Send" is not found. The pointer is into kWords and stays
// good for the whole run; null means no such word.
const CommandWord* findWord(std::string_view word) {
    for (const CommandWord& w : kWords) {
        if (w.word == word) return &w;
    }
    return nullptr;
}

// Every command word ends here: standard output is flushed once more, and a
// write to it that failed at any time fails the run with the reason, so that
// a listing cut short is never taken for a whole one.
int checkOutput(const CommandContext& context, int status) {
    // Writing empty text adds nothing to the output but still flushes it and reports a failure
    // from any earlier write.
    if (context.writeOut({})) return status;
    // outError is -1 when the errno is not known, and strerror has nothing useful to say for that,
    // so a general wording stands in.
    context.error(std::string("standard output: ") +
                  (context.outError > 0 ? std::strerror(context.outError) : "a write failed"));
    // A usage error keeps its 2; both 0 and 1 become 1.
    return status == kCommandUsage ? status : kCommandNotDone;
}

// Looks at the raw arguments before they are parsed, so help is given even when another option is
// wrong or a required one is absent. The scan starts at 2, past the program and the command word,
// and stops at "--": in "show -- --help" the last argument is a file name.
bool wantsHelp(int argc, const char* const* argv) {
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") return false;
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

// The port of --port: 1 to 4.
bool parsePort(const std::string& text, int16_t& port) {
    // The length is tested first, so text[0] is not read from an empty string and "12" is not
    // taken for port 1. On false, port keeps its value; "3" gives '3' - '0', which is 3.
    if (text.size() != 1 || text[0] < '1' || text[0] > '4') return false;
    port = static_cast<int16_t>(text[0] - '0');
    return true;
}

}  // namespace

bool isCommandWord(std::string_view word) {
    return findWord(word) != nullptr;
}

namespace {

// Letters inserted, removed, changed, or two neighbours swapped: the edits a
// typing slip makes, each counted once.
size_t typingDistance(std::string_view a, std::string_view b) {
    // d[i][j] is the distance between the first i letters of a and the first j of b. The extra row
    // and column stand for an empty beginning, which is i removals or j insertions away.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            // The three ways to reach this cell are a letter of a removed, a letter of b inserted,
            // or the two last letters paired, which costs 1 when they differ.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // A swap of neighbours counts once instead of as two changes: for "sned" and "send",
            // d[3][3] is d[1][1] + 1 = 1, and the equal last letters leave the result at 1. The
            // tests of i and j come first because i - 2 and j - 2 would wrap round below zero.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

}  // namespace

// Finds the word of kWords, or of more, nearest to a mistyped one, or gives an empty view when
// none is near enough. Leading hyphens are ignored, so "--lst" is compared as "lst" and finds
// "list" at distance 1. "recieve" has seven letters and may be two slips away; it finds "receive"
// at one. The result views the characters of the table or of the caller's list, not the local
// copy, so it may be kept as long as those live.
std::string_view nearestCommandWord(std::string_view word, std::span<const std::string_view> more) {
    while (!word.empty() && word.front() == '-') word.remove_prefix(1);
    std::string lower(word);
    // The cast to unsigned char is needed because tolower is undefined for the negative values a
    // plain char may hold. The candidates are not folded, so one in more that has capitals is
    // further away by each of them.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A short word is close only to a word one slip away.
    const size_t limit = lower.size() <= 4 ? 1 : 2;
    std::string_view nearest;
    // Starting one above the limit lets the single comparison in consider enforce it: with a limit
    // of 1, best is 2 and a word at distance 2 is not taken.
    size_t best = limit + 1;
    auto consider = [&](std::string_view candidate) {
        const size_t distance = typingDistance(lower, candidate);
        // A strict comparison keeps the first of equally near words, and since kWords is gone
        // through before more, a command word wins a tie.
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    };
    for (const CommandWord& w : kWords) consider(w.word);
    for (std::string_view w : more) consider(w);
    // With nothing left after the hyphens, the distance is just the candidate's length, so a
    // one-letter word in more would count as near; no suggestion is made instead.
    return lower.empty() ? std::string_view() : nearest;
}

// Runs one command word from start to exit status. An unknown word and a usage error return 2 at
// once, before the runner is called and without checkOutput, as they write to err alone. The
// terminal is the caller's and is passed on to the runner, so it must outlive the call.
int runCommandWord(int argc, const char* const* argv, std::FILE* out, std::FILE* err,
                   const CommandDefaults& defaults, CommandTerminal& terminal) {
    // Without a second argument argv[1] is not looked up, and the message below says "nothing" in
    // its place.
    const CommandWord* word = argc >= 2 ? findWord(argv[1]) : nullptr;
    if (word == nullptr) {
        std::fprintf(err, "korvex: %s is not a command\n", argc >= 2 ? argv[1] : "nothing");
        return kCommandUsage;
    }
    CommandContext context;
    context.word = word->word;
    context.out = out;
    context.err = err;
    // An error mark left on the stream by earlier use would stay set and could be taken for a
    // failed write of this run.
    std::clearerr(out);
    // Comes before parseCommandArgs, which would turn a wrong option beside --help into a usage
    // error.
    if (wantsHelp(argc, argv)) {
        context.writeOut(word->usage);
        // Help is output like any other: if it cannot be written, to a full disk say, the status
        // is 1 and not 0.
        return checkOutput(context, kCommandDone);
    }
    std::string error;
    if (!parseCommandArgs(argc, argv, 2, word->options, context.args, error))
        return context.usageError(error);

    // The defaults go in first so that --port can replace the port. --kind is not read here: the
    // printer is still the default one when the runner is called.
    context.port = defaults.port;
    context.printer = defaults.printer;
    context.printerBackend = defaults.printerBackend;
    if (context.args.has("--port") && !parsePort(context.args.value("--port"), context.port))
        return context.usageError("--port takes 1, 2, 3 or 4");
    // The test is of err and not of out, because the figure is drawn on err: with results sent to
    // a file it still shows, and with err sent to a file no carriage returns or escape sequences
    // get into it.
    context.showProgress = isatty(fileno(err)) == 1;
    context.textEncoding = print::CalcTextEncoding(
        platform::LocaleCharset(platform::LocaleCharset::environmentCharsetName()));

    // A failed file call of the start-up is no row's.
    context.failures = link::FailureWatch();
    // The runner has finished before checkOutput is entered, so the check covers all that it
    // wrote.
    return checkOutput(context, word->run(context, terminal));
}

}  // namespace korvex::cli
