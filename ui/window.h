// Text screen and window layer: named colours, rectangular windows that keep
// their own image and are shown over each other by level, direct drawing on
// the screen, and the text cursor. Everything is written into the video
// memory model; nothing is ever written outside a window's cells or the model
// (text and rectangles that do not fit are clipped).
#pragma once

#include <cstdint>

namespace korvex::ui {

// Colour names; initDisplay sets them for a colour or a monochrome display.
extern int16_t BLACK, BLUE, RED, LIGHTGRAY, YELLOW, WHITE;

struct MenuDef;

struct ColourPair {
    int16_t fg = 0;
    int16_t bg = 0;
};

struct BorderDescriptor {
    int16_t fg = 0;
    int16_t bg = 0;
    int16_t hStyle = 'd';
    int16_t vStyle = 'd';
};

struct Cell {
    uint8_t ch;
    uint8_t attr;
};

struct Window {
    Cell* cells = nullptr;  // width x height, row by row, border included
    int16_t width = 0, height = 0;
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    int16_t videoOffset = 0;
    int16_t level = 0;  // 0 hidden, 1 top .. 255 bottom
    int16_t id = 0;
    Cell* interior = nullptr;
    int16_t interiorWidth = 0, interiorHeight = 0;
    int16_t cursorCol = 0, cursorRow = 0;
    ColourPair* colours = nullptr;
    BorderDescriptor* border = nullptr;
    MenuDef* menu = nullptr;
    // Storage owned by the window for its colour pair and border.
    ColourPair ownColours;
    BorderDescriptor ownBorder;
};

// Display and screen.
void initDisplay();
void setTextMode();
void restoreDisplay();
void fillScreen(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t fg, int16_t bg,
                uint8_t ch);
void drawScreenBox(int16_t left, int16_t top, int16_t right, int16_t bottom, int16_t hStyle,
                   int16_t vStyle, int16_t fg, int16_t bg);
void writeScreen(int16_t col, int16_t row, int16_t fg, int16_t bg, const char* text);
int16_t captureDesktop(int16_t width, int16_t height);

// Windows.
int16_t createWindow(Window*& window, int16_t width, int16_t height);
void drawBorder(Window* window, BorderDescriptor* descriptor, int16_t hStyle, int16_t vStyle,
                int16_t fg, int16_t bg);
void clearWindow(Window* window, ColourPair* pair, int16_t fg, int16_t bg, int16_t ch);
void writeText(Window* window, int16_t col, int16_t row, int16_t fg, int16_t bg, const char* text);
void writeChar(Window* window, int16_t col, int16_t row, int16_t fg, int16_t bg, uint8_t ch);
void setCursor(Window* window, int16_t col, int16_t row);
void putText(Window* window, int16_t fg, int16_t bg, const char* text);
void printText(Window* window, int16_t fg, int16_t bg, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void scrollWindow(Window* window, int16_t lines, int16_t fg, int16_t bg);
int16_t showWindow(Window* window, int16_t col, int16_t row, int16_t level);
int16_t hideWindow(Window* window);
void redrawWindow(Window* window);

// Cursor.
int16_t hideCursor();
void showCursor();

// The desktop window (the main screen as captured at start).
extern Window* DesktopWindow;

// Forgets every window and resets the tables, for tests and for a new start.
void resetWindowLayer();

// What the tables hold: the window shown at a level (255 is the desktop's),
// the window with an id, and the id of the window that owns a screen cell
// (0 when none). nullptr or 0 outside the tables.
Window* windowAtLevel(int16_t level);
Window* windowById(int16_t id);
int16_t cellOwner(int16_t col, int16_t row);

// Makes the next createWindow fail as when memory runs out: 1 for the record
// (result -1), 2 for the cells (result -2). For tests of the memory message.
void failNextWindowAllocation(int16_t what);

}  // namespace korvex::ui
