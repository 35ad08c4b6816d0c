// The error boxes that wait for a key. Each rings the error beep, is drawn in
// ErrorBoxWindow (WHITE on RED) at (20, 14), waits for one key and is taken
// down again. Those that offer a way out return -1 for Esc and 0 for any
// other key; the others always return 0.
#pragma once

#include <cstdint>
#include <string>

#include "platform/port/port_failure.h"

namespace korvex::ui {

class Desktop;

// directory, when given, is named on the free row under the message: where
// the search looked (the end of a long path).
int NoFilesBox(Desktop& d, const std::string& directory = {});
// port: the port number shown, 1-4; cause: why the open failed (the line's
// openFailure), shown under the message when it says.
int PortUnavailableBox(Desktop& d, int port, const platform::PortFailure& cause = {});
int CableErrorBox(Desktop& d);
// hint, when given, goes on the free last row (at most 35 characters): what
// to do about a printer that is not there at all.
int PrinterNotReadyBox(Desktop& d, const char* hint = nullptr);  // -1 Esc, else 0
int PrinterErrorBox(Desktop& d);                                 // -1 Esc, else 0
int PathNotFoundBox(Desktop& d);
int MatrixTooLargeBox(Desktop& d);  // -1 Esc, else 0

// Kinds of ImportErrorBox.
namespace import_error {
constexpr int kSyntax = 0;        // syntax error on the given line
constexpr int kElementCount = 1;  // wrong number of elements in the file
constexpr int kElementRange = 2;  // a typed size outside 1 to 255
}  // namespace import_error

// line is shown for kind 0 only.
int ImportErrorBox(Desktop& d, int kind, int line);
int CommentFileErrorBox(Desktop& d, const char* fileName);
// After an import that stored the first numbers of a text holding more than
// its shape takes: says that only those were stored and the rest of the file
// was not read.
int ImportRestNotReadBox(Desktop& d, int numbers);

}  // namespace korvex::ui
