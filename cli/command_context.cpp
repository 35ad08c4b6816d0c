/*
 * Writes what the command words say: rows and text to out, errors and failure reasons to err. A
 * status row goes out first and is flushed by writeOut; for a failure, a line with its reason
 * follows on err. The forms of printStatusRow differ in where that reason comes from: the recorded
 * file cause, a cause passed in, or a ready text. The recorded cause is taken even when it is not
 * used, so that it is not left for a later row.
 */
#include "cli/command_context.h"

#include <cerrno>

#include "platform/terminal/cp437_text.h"

namespace korvex::cli {

int CommandContext::usageError(const std::string& message) const {
    // The precision gives the length of word, so its data needs no closing null.
    std::fprintf(err, "korvex %.*s: %s\nTry 'korvex %.*s --help'.\n", static_cast<int>(word.size()),
                 word.data(), message.c_str(), static_cast<int>(word.size()), word.data());
    return kCommandUsage;
}

void CommandContext::error(const std::string& message) const {
    std::fprintf(err, "korvex %.*s: %s\n", static_cast<int>(word.size()), word.data(),
                 message.c_str());
}

bool CommandContext::writeOut(std::string_view text) const {
    // Cleared so that an old error is not taken for the cause of this write.
    errno = 0;
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
    if (std::ferror(out) == 0) return true;
    // Keeps the first failure; -1 marks one for which errno said nothing. The stream's error flag
    // stays set, so later calls return false too without changing it.
    if (outError == 0) outError = errno != 0 ? errno : -1;
    return false;
}

namespace {

std::string trimmed(const char* word) {
    std::string text = word;
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The rows of a few command words mean something else by a status.
link::RowWork rowWorkOf(std::string_view word) {
    // The same status gets another reason by command word; a word not listed here takes the
    // general one.
    if (word == "receive") return link::RowWork::kReceive;
    if (word == "join") return link::RowWork::kJoin;
    if (word == "print") return link::RowWork::kPrint;
    return link::RowWork::kAny;
}

void writeRow(const CommandContext& context, std::string_view name, varfile::FileKind kind,
              link::LinkStatus status) {
    // The shown text is UTF-8 and can be longer than name, which has one byte a character: a
    // single accented letter may take two bytes, yet needs 7 spaces.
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
    return context.failures.take();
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
    // Lets callers pass any status without a test of their own: kDone writes nothing.
    if (status == link::status::kDone) return;
    writeFailure(context, name, status, link::statusReason(status, rowWorkOf(context.word), cause));
}

void printStatusRow(const CommandContext& context, std::string_view name, varfile::FileKind kind,
                    link::LinkStatus status) {
    // The cause is taken before the row is written and also for kDone, where it goes unused.
    printStatusRow(context, name, kind, status, takeFileCause(context));
}

void printStatusRow(const CommandContext& context, std::string_view name, varfile::FileKind kind,
                    link::LinkStatus status, const FileCause& cause) {
    writeRow(context, name, kind, status);
    reportFailure(context, name, status, cause);
}

void printStatusRow(const CommandContext& context, std::string_view name, varfile::FileKind kind,
                    link::LinkStatus status, std::string_view reason) {
    // Taken and dropped, as the caller brings the reason.
    takeFileCause(context);
    writeRow(context, name, kind, status);
    if (status != link::status::kDone) writeFailure(context, name, status, reason);
}

void printStatusRowSaying(const CommandContext& context, std::string_view name,
                          varfile::FileKind kind, link::LinkStatus status,
                          const std::string& reason) {
    // The row's file failure, if any, is said by the reason given.
    takeFileCause(context);
    writeRow(context, name, kind, status);
    // Written whatever the status is, kDone included, and after the command word instead of the
    // name.
    context.error(reason);
    std::fflush(context.err);
}

std::string shownName(std::string_view name) {
    return platform::cp437TextUtf8(name);
}

std::string baseNameOf(std::string_view path) {
    // "out/shot.png" gives "shot.png"; a path without a slash is returned whole, and one that ends
    // in a slash gives an empty name.
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace korvex::cli
