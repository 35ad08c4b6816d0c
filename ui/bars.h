// The header box's title row and key bar, written straight onto the screen.
#pragma once

#include <cstdint>
#include <string>

namespace korvex::ui {

class Desktop;

// Blanks the inside of the header box (rows 1-3, columns 1-78).
void clearBars(Desktop& d);

// Each of these starts with clearBars.
void showMainBar(Desktop& d);
void showSetupBar(Desktop& d);
void showSendBar(Desktop& d);
void showImportBar(Desktop& d);
void showCommentBar(Desktop& d);
void showPrintBar(Desktop& d);
// kind 0 a grouped file, 1 the printer, 2 a backup file.
void showReceiveBar(Desktop& d, int kind);
// kind 0 printer (small), 1 printer (large), 2 TIFF file, 3 EPS file.
void showCopyDisplayBar(Desktop& d, int kind);

// These replace only the key bar row.
void showViewKeysBar(Desktop& d);
void showCancelBar(Desktop& d);

// The key bars a transfer runs under.
enum class TransferBar { Cancel, Receive };
// The bytes moved of the file in transfer, "N bytes", right-aligned on the
// key row: at the row's end on the cancel bar, just before ESC-Exit on the
// receive bar. clearMovedBytes blanks that place again.
void showMovedBytes(Desktop& d, TransferBar bar, uint32_t bytes);
void clearMovedBytes(Desktop& d, TransferBar bar);

// The reason a status-list row failed, on the header box's free row between
// the title and the key bar: "NAME: reason" (the reason alone for an empty
// name) from column 2, cut at the box's inside edge. An empty reason blanks
// the row.
void showRowReason(Desktop& d, const char* name, const std::string& reason);

}  // namespace korvex::ui
