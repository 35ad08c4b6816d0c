// The header box's title row and key bar, written straight onto the screen.
#pragma once

#include <cstdint>
#include <string>

namespace korvex::ui {

// Blanks the inside of the header box (rows 1-3, columns 1-78).
void clearBars();

// Each of these starts with clearBars.
void showMainBar();
void showSetupBar();
void showSendBar();
void showImportBar();
void showCommentBar();
void showPrintBar();
// kind 0 a grouped file, 1 the printer, 2 a backup file.
void showReceiveBar(int kind);
// kind 0 printer (small), 1 printer (large), 2 TIFF file, 3 EPS file.
void showCopyDisplayBar(int kind);

// These replace only the key bar row.
void showViewKeysBar();
void showCancelBar();

// The key bars a transfer runs under.
enum class TransferBar { Cancel, Receive };
// The bytes moved of the file in transfer, "N bytes", right-aligned on the
// key row: at the row's end on the cancel bar, just before ESC-Exit on the
// receive bar. clearMovedBytes blanks that place again.
void showMovedBytes(TransferBar bar, uint32_t bytes);
void clearMovedBytes(TransferBar bar);

// The reason a status-list row failed, on the header box's free row between
// the title and the key bar: "NAME: reason" (the reason alone for an empty
// name) from column 2, cut at the box's inside edge. An empty reason blanks
// the row.
void showRowReason(const char* name, const std::string& reason);

}  // namespace korvex::ui
