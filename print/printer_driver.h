// The only code that talks to the printer: text lines drawn as graphics in
// the calculator's font, blank lines, form feeds, the printer reset, the page
// line count and the end of a job, for EPSON and LASERJET compatible
// printers. Every operation takes the printer kind of the job; any kind other
// than kLaserJet is EPSON.
//
// A print job: poll printerStatus until it is kPrinterReady (the caller shows
// its box while it is not); the abort armed (link::ArmedAbort) around
// resetPrinter when printerResetPending, the output and endPrintJob. On
// failure the caller sets
// printerResetPending and reports -2 when abortRequested, else -10.
#pragma once

#include <cstdint>

#include "types/link_status.h"
#include "types/printer_kind.h"

namespace korvex::print {

// Lines on a page: after this many, countPrintedLine ejects the page.
constexpr uint16_t kLinesPerPage = 57;
// The status bits that matter: time-out, I/O error, selected, out of paper.
constexpr uint8_t kPrinterStatusMask = 0x39;

// The printer's status, read once, masked with kPrinterStatusMask. The
// printer is ready exactly when this is platform::kPrinterReady (0x10).
uint8_t printerStatus();

// Prints count characters (calculator codes; 0 and 0xE1-0xFF print as a
// blank cell) as one line of graphics and counts the line, whether it printed
// or not. Fails without sending anything when Esc has been pressed, or when an
// EPSON line is longer than its bit-image count can say (10922 characters).
// 0 or -1.
link::LinkStatus printTextLine(PrinterKind kind, const uint8_t* text, uint16_t count);

// EPSON: CR LF. LASERJET: nothing. Does not count a line. 0 or -1.
link::LinkStatus endTextLine(PrinterKind kind);

// CR LF on both kinds, then counts a line. 0 or -1.
link::LinkStatus printBlankLine(PrinterKind kind);

// LASERJET: FF. EPSON: nothing (its paper runs on). Leaves printedLines
// alone. 0 or -1.
link::LinkStatus formFeed(PrinterKind kind);

// ESC E (LASERJET) or ESC 2 (EPSON), then endTextLine. Clears
// printerResetPending when it succeeds. 0 or -1.
link::LinkStatus resetPrinter(PrinterKind kind);

// Adds a line to printedLines; the kLinesPerPage-th line of a page ejects it
// (formFeed) and starts the count again. 0, or -1 when the form feed failed.
link::LinkStatus countPrintedLine(PrinterKind kind);

// The end of every job, whether it succeeded or not: a partly filled page is
// ejected (formFeed, printedLines back to 0), then the job is handed over at
// once (a print command's input is closed and the command waited for, a
// preview writes its last page). The waits end on Esc as a printer byte's
// does. 0, or -1 when the job could not be delivered or the wait was given
// up (the caller tells the two apart by abortRequested, as for any failure).
link::LinkStatus endPrintJob(PrinterKind kind);

// Hands on every byte the printer holds so far (a file's or a command's
// buffer is written out), so that a failure to deliver is known now; waits
// as endPrintJob does. 0 or -1. At the end of each printed file.
link::LinkStatus deliverPrintOutput();

// Lines printed on the current page, 0 to kLinesPerPage - 1.
uint16_t printedLines();
void setPrintedLines(uint16_t lines);

// The printer must be reset before the next output: set at start-up and by
// the callers after every failed job.
bool printerResetPending();
void setPrinterResetPending(bool pending);

// Back to the state of a fresh start: no lines counted, a reset pending.
void resetPrinterDriver();

namespace detail {
// Asked while a printer byte waits: takes in the typed keys (so that the
// abort watch sees Esc) and answers whether the user asked to abort.
bool printerGiveUp();
}  // namespace detail

}  // namespace korvex::print
