// Text screen and window layer: named colours, rectangular windows that keep
// their own image and are shown over each other by level, direct drawing on
// the screen, and the text cursor. Everything is written into the video
// memory model; nothing is ever written outside a window's cells or the model
// (text and rectangles that do not fit are clipped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace korvex::ui {

// The colour names that are the same on a colour and a monochrome display;
// the others are the desktop's, set by initDisplay (desktop.h).
constexpr int BLACK = 0;
constexpr int LIGHTGRAY = 7;
constexpr int WHITE = 15;

struct MenuDef;
class Desktop;

struct ColourPair {
    int fg = 0;
    int bg = 0;
};

struct BorderDescriptor {
    int fg = 0;
    int bg = 0;
    int hStyle = 'd';
    int vStyle = 'd';
};

struct Cell {
    uint8_t ch;
    uint8_t attr;
};

// A window owns its cells; the desktop's window table owns the windows
// (createWindow hands out the window it made, which stays as long as the
// desktop).
struct Window {
    Window() = default;
    // interior points into cells.
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    std::vector<Cell> cells;  // width x height, row by row, border included
    int width = 0, height = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    int videoOffset = 0;
    int level = 0;  // 0 hidden, 1 top .. 255 bottom
    int id = 0;
    Cell* interior = nullptr;
    int interiorWidth = 0, interiorHeight = 0;
    int cursorCol = 0, cursorRow = 0;
    ColourPair* colours = nullptr;
    BorderDescriptor* border = nullptr;
    MenuDef* menu = nullptr;
    // The desktop the window was made on and is shown on.
    Desktop* desktop = nullptr;
    // Storage owned by the window for its colour pair and border.
    ColourPair ownColours;
    BorderDescriptor ownBorder;
};

// Display and screen.
void initDisplay(Desktop& desktop);
void setTextMode(Desktop& desktop);
void restoreDisplay(Desktop& desktop);
void fillScreen(Desktop& desktop, int left, int top, int right, int bottom, int fg, int bg,
                uint8_t ch);
void drawScreenBox(Desktop& desktop, int left, int top, int right, int bottom, int hStyle,
                   int vStyle, int fg, int bg);
void writeScreen(Desktop& desktop, int col, int row, int fg, int bg, const char* text);
int captureDesktop(Desktop& desktop, int width, int height);

// Windows. A window is drawn on the desktop it was made on.
int createWindow(Desktop& desktop, Window*& window, int width, int height);
void drawBorder(Window* window, BorderDescriptor* descriptor, int hStyle, int vStyle, int fg,
                int bg);
void clearWindow(Window* window, ColourPair* pair, int fg, int bg, int ch);
void writeText(Window* window, int col, int row, int fg, int bg, const char* text);
void writeChar(Window* window, int col, int row, int fg, int bg, uint8_t ch);
void setCursor(Window* window, int col, int row);
void putText(Window* window, int fg, int bg, const char* text);
void scrollWindow(Window* window, int lines, int fg, int bg);
int showWindow(Window* window, int col, int row, int level);
int hideWindow(Window* window);
void redrawWindow(Window* window);

// Cursor.
int hideCursor(Desktop& desktop);
void showCursor(Desktop& desktop);

// Where the window layer takes a window's memory: the heap's, unless the
// desktop was given another (Desktop::setWindowMemory: a test's, which can
// run out), so that the program itself carries no way to make it fail.
class WindowMemory {
  public:
    // A new window record; nullptr when there is no memory for it.
    virtual std::unique_ptr<Window> newWindow() noexcept = 0;
    // Gives cells count zeroed cells; false when there is no memory for them.
    virtual bool newCells(std::vector<Cell>& cells, std::size_t count) noexcept = 0;

  protected:
    // Never owned through this interface; the heap's lives as long as the
    // program.
    ~WindowMemory() = default;
};

}  // namespace korvex::ui
