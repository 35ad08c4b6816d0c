#include "cli/command_context.h"

#include <cerrno>
#include <cstring>

#include "platform/printer/printer_map.h"
#include "platform/terminal/cp437_text.h"

namespace korvex::cli {

int CommandContext::usageError(const std::string& message) const {
    std::fprintf(err, "korvex %.*s: %s\nTry 'korvex %.*s --help'.\n", static_cast<int>(word.size()),
                 word.data(), message.c_str(), static_cast<int>(word.size()), word.data());
    return kCommandUsage;
}

void CommandContext::error(const std::string& message) const {
    std::fprintf(err, "korvex %.*s: %s\n", static_cast<int>(word.size()), word.data(),
                 message.c_str());
}

bool CommandContext::writeOut(std::string_view text) const {
    errno = 0;
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
    if (std::ferror(out) == 0) return true;
    if (outError == 0) outError = errno != 0 ? errno : -1;
    return false;
}

namespace {

// The plain reason of each failure that carries no errno of its own. A word
// names the one command word whose rows mean something else by the status;
// fromFile marks the statuses a failed file call can cause, which give the
// call's errno text when there is one.
struct Reason {
    link::LinkStatus status;
    std::string_view word;  // empty: every command word
    bool fromFile;
    const char* text;
};

namespace st = link::status;

constexpr Reason kReasons[] = {
    {st::kPrinterError, "", false, "the printer failed"},
    {st::kSkipped, "", false, "not written"},
    {st::kNotAccepted, "receive", false, "not taken in this mode, or too large to store"},
    {st::kNotAccepted, "join", false, "these files cannot be joined into one group"},
    {st::kNotAccepted, "print", false, "backups are not printable"},
    {st::kNotAccepted, "", false, "the calculator refused it"},
    {st::kInvalidFile, "", true, "not a valid variable file"},
    {st::kChecksumError, "", false, "a checksum did not match"},
    {st::kBadMachineId, "", false, "the calculator sent something unexpected"},
    {st::kCantOpen, "", true, "the file could not be opened"},
    {st::kWrongCommand, "", false, "the calculator sent something unexpected"},
    {st::kUserAbort, "", false, "interrupted"},
    {st::kTimeout, "", false, "the calculator did not answer in time"},
    {st::kReceived, "", false, "not stored, as the transfer did not end cleanly"},
    {st::kFileTooLarge, "", true, "more than a file can hold"},
    {st::kDiskFull, "", true, "no room left on the disk"},
    {st::kDiskError, "", true, "the disk failed"},
    {st::kSyntaxError, "", false, "the text holds something that is not a number"},
    {st::kDimensionError, "", false, "the numbers do not fill the size given"},
};

std::string trimmed(const char* word) {
    std::string text = word;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

std::string reasonFor(std::string_view word, link::LinkStatus status, const FileCause& cause) {
    if (status == st::kDone) return {};
    for (const Reason& r : kReasons) {
        if (r.status != status || (!r.word.empty() && r.word != word)) continue;
        if (r.fromFile && cause.errnoValue != 0) return std::strerror(cause.errnoValue);
        // A name that exists is refused without an errno.
        if (cause.error == platform::DosError::FileExists &&
            (status == st::kCantOpen || status == st::kSkipped))
            return "a file of that name exists";
        if (status == st::kPrinterError) {
            const std::string why = platform::printer().failure();
            if (!why.empty()) return why;
        }
        return r.text;
    }
    // A row left in a state of progress.
    return "did not finish";
}

void writeRow(const CommandContext& context, std::string_view name, varfile::FileKind kind,
              link::LinkStatus status) {
    std::string line = shownName(name);
    // Names are at most 8 characters: pad by characters, not bytes.
    for (size_t i = name.size(); i < 8; ++i) line += ' ';
    line += "  ";
    line += varfile::shortName(kind);
    line += "  ";
    line += link::statusWord(status);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += '\n';
    context.writeOut(line);
}

}  // namespace

FileCause takeFileCause(const CommandContext& context) {
    const long failures = platform::dosFailureCount();
    const bool own = failures != context.fileFailuresAtLastRow;
    context.fileFailuresAtLastRow = failures;
    if (!own) return {};
    return {platform::dosLastErrno(), platform::dosLastError()};
}

namespace {

void writeFailure(const CommandContext& context, std::string_view name, link::LinkStatus status,
                  std::string_view reason) {
    const std::string line = "korvex: " + shownName(name) + ": " +
                             trimmed(link::statusWord(status)) + " (" + std::string(reason) + ")\n";
    // After the row, which is flushed: the two streams interleave in order
    // on a terminal.
    std::fputs(line.c_str(), context.err);
    std::fflush(context.err);
}

}  // namespace

void reportFailure(const CommandContext& context, std::string_view name, link::LinkStatus status,
                   const FileCause& cause) {
    if (status == st::kDone) return;
    writeFailure(context, name, status, reasonFor(context.word, status, cause));
}

void printStatusRow(const CommandContext& context, std::string_view name, varfile::FileKind kind,
                    link::LinkStatus status) {
    printStatusRow(context, name, kind, status, takeFileCause(context));
}

void printStatusRow(const CommandContext& context, std::string_view name, varfile::FileKind kind,
                    link::LinkStatus status, const FileCause& cause) {
    writeRow(context, name, kind, status);
    reportFailure(context, name, status, cause);
}

void printStatusRow(const CommandContext& context, std::string_view name, varfile::FileKind kind,
                    link::LinkStatus status, std::string_view reason) {
    takeFileCause(context);
    writeRow(context, name, kind, status);
    if (status != st::kDone) writeFailure(context, name, status, reason);
}

std::string shownName(std::string_view name) {
    return platform::cp437TextUtf8(name);
}

std::string baseNameOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace korvex::cli
