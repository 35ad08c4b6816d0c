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

// Colour names; initDisplay sets them for a colour or a monochrome display.
extern int BLACK, BLUE, RED, LIGHTGRAY, YELLOW, WHITE;

struct MenuDef;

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

// A window owns its cells; the window table owns the windows (createWindow
// hands out the window it made, which stays until resetWindowLayer).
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
    // Storage owned by the window for its colour pair and border.
    ColourPair ownColours;
    BorderDescriptor ownBorder;
};

// Display and screen.
void initDisplay();
void setTextMode();
void restoreDisplay();
void fillScreen(int left, int top, int right, int bottom, int fg, int bg, uint8_t ch);
void drawScreenBox(int left, int top, int right, int bottom, int hStyle, int vStyle, int fg,
                   int bg);
void writeScreen(int col, int row, int fg, int bg, const char* text);
int captureDesktop(int width, int height);

// Windows.
int createWindow(Window*& window, int width, int height);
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
int hideCursor();
void showCursor();

// The desktop window (the main screen as captured at start).
extern Window* DesktopWindow;

// Forgets every window and resets the tables, for tests and for a new start.
void resetWindowLayer();

// What the tables hold: the window shown at a level (255 is the desktop's),
// the window with an id, and the id of the window that owns a screen cell
// (0 when none). nullptr or 0 outside the tables.
Window* windowAtLevel(int level);
Window* windowById(int id);
int cellOwner(int col, int row);

// Where the window layer takes a window's memory: the heap's, unless
// setWindowMemory put another in its place (a test's, which can run out), so
// that the program itself carries no way to make it fail.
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

// The window memory in use. nullptr puts the heap's back; the one given must
// outlive its use.
WindowMemory& windowMemory();
void setWindowMemory(WindowMemory* memory);

}  // namespace korvex::ui
