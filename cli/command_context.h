// What every command word gets: its parsed arguments, where its results and
// messages go, and the port and printer settings; and the exit statuses.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "cli/command_args.h"
#include "link/status_reasons.h"
#include "platform/files/dos_file.h"
#include "platform/printer/printer_backend.h"
#include "print/calc_text_encoding.h"
#include "types/link_status.h"
#include "types/printer_kind.h"
#include "types/var_types.h"

namespace korvex::cli {

constexpr int kCommandDone = 0;     // every row "Done"
constexpr int kCommandNotDone = 1;  // a row not "Done", or the link could not be had
constexpr int kCommandUsage = 2;    // a usage error

struct CommandContext {
    std::string_view word;
    std::FILE* out = stdout;  // results: rows, listings
    std::FILE* err = stderr;  // messages, progress
    CommandArgs args;
    int16_t port = 1;                            // KORVEXP.CF, then --port
    print::PrinterKind printer = print::kEpson;  // KORVEXP.CF, then --kind
    // The caller's printer (CommandDefaults::printerBackend); may be null.
    platform::PrinterBackend* printerBackend = nullptr;
    bool showProgress = false;  // err is a terminal
    // The calculator's characters in the locale's character set, for the
    // text that show and export write.
    print::CalcTextEncoding textEncoding;

    // "korvex WORD: message" and a hint at --help on err; kCommandUsage.
    int usageError(const std::string& message) const;
    // "korvex WORD: message" on err.
    void error(const std::string& message) const;

    // Writes text to out and flushes it. False once any write to out has
    // failed; outError then holds the first failure's errno (-1 when it is
    // not known). The command word's run checks it at the end.
    bool writeOut(std::string_view text) const;
    mutable int outError = 0;

    // The file failure behind each row as the rows are reported: a row whose
    // work failed no file call has no file failure of its own.
    mutable link::FailureWatch failures;
};

// What the file layer said about the failure behind a row.
using FileCause = link::FailureCause;

// The file layer's last failure, when a file call was made since the
// context's last row; an empty cause otherwise, so that the failure of an
// earlier row is never shown again.
FileCause takeFileCause(const CommandContext& context);

// "korvex: NAME: WORD (reason)" on err, for a status that is not "Done":
// WORD is the status word without its padding. Nothing for "Done".
void reportFailure(const CommandContext& context, std::string_view name, link::LinkStatus status,
                   const FileCause& cause);

// One row as the screens' status lists show it, on one line: the name (in
// code page 437, as the screen shows it), the five-character type and the
// status word, trailing blanks left off. A failed row is followed on err by
// its reason line. The first form takes the cause from the file layer now,
// for a row reported as soon as its work ends; the second is for a row
// reported later, with the cause taken when its work ended.
void printStatusRow(const CommandContext& context, std::string_view name, varfile::FileKind kind,
                    link::LinkStatus status);
void printStatusRow(const CommandContext& context, std::string_view name, varfile::FileKind kind,
                    link::LinkStatus status, const FileCause& cause);
// A failed row whose reason is its own, not the status's (a limit with its
// figure, say).
void printStatusRow(const CommandContext& context, std::string_view name, varfile::FileKind kind,
                    link::LinkStatus status, std::string_view reason);

// A failed row whose reason the command word gives in its own words: the row,
// then "korvex WORD: reason" on err in place of the status's reason line.
void printStatusRowSaying(const CommandContext& context, std::string_view name,
                          varfile::FileKind kind, link::LinkStatus status,
                          const std::string& reason);

// The exit status of a run of rows.
class RowTally {
  public:
    void add(link::LinkStatus status) {
        if (status != link::status::kDone) allDone_ = false;
    }
    int exitStatus() const { return allDone_ ? kCommandDone : kCommandNotDone; }

  private:
    bool allDone_ = true;
};

// A name as every text of a command word shows it (rows, reasons, messages):
// in code page 437 as UTF-8, glyph for glyph as the screens show it, so that
// no byte of a variable's or a file's name reaches a terminal as a control
// code.
std::string shownName(std::string_view name);

// The base name of a path: the characters after the last '/'.
std::string baseNameOf(std::string_view path);

}  // namespace korvex::cli
