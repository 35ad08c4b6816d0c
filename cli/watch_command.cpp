/*
 * Fetches the calculator's screen in a loop, draws it and writes a status line, until a key, an
 * interrupt or the frame count ends the loop. The view compares a new picture with the cells it
 * wrote before and yields bytes for the differences, while a guard object holds the terminal's
 * modes and restores them when it goes out of scope. Keys are read in a callback hung on the
 * command terminal; it sets flags and may request an abort, and the loop acts on them. The view
 * needs its size before a frame is drawn, since centring and clipping depend on it.
 */
#include "cli/watch_command.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "cli/command_link.h"
#include "cli/numbered_names.h"
#include "export/image_save.h"
#include "link/line_driver.h"
#include "link/screen_request.h"
#include "link/status_reasons.h"
#include "platform/files/dos_file.h"

namespace korvex::cli {

namespace {

constexpr int kPictureLines = 32;  // 64 pixel rows, two a line
constexpr size_t kRateWindow = 8;  // frames the rate is taken over
// Shortest time between two looks at the keyboard, at most 50 a second however often the callback
// runs.
constexpr double kPollSeconds = 0.02;

// Takes positions counted from 0, while the escape sequence counts from 1: moveTo(0, 0) gives row
// 1, column 1.
std::string moveTo(int line, int column) {
    return "\033[" + std::to_string(line + 1) + ";" + std::to_string(column + 1) + "H";
}

// The steady clock does not jump when the system time is set; its values serve for differences
// alone.
double secondsNow() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The terminal for the time of the watch: the other screen of the terminal
// (what was on it comes back at the end), no cursor, and keys one at a time
// without echo (Ctrl-C still a signal). The destructor gives it all back.
class LiveTerminal {
  public:
    LiveTerminal() {
        // True only when the old modes were really saved, so the destructor never writes back an
        // unfilled structure.
        keys_ = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved_) == 0;
        if (keys_) {
            termios raw = saved_;
            raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
            // With both at 0 a read returns at once with whatever has been typed.
            raw.c_cc[VMIN] = 0;
            raw.c_cc[VTIME] = 0;
            tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        }
        write("\033[?1049h\033[?25l\033[2J");
    }
    ~LiveTerminal() {
        write("\033[0m\033[?25h\033[?1049l");
        if (keys_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    // A copy would restore the terminal a second time, while the first object was still in use.
    LiveTerminal(const LiveTerminal&) = delete;
    LiveTerminal& operator=(const LiveTerminal&) = delete;

    static void write(const std::string& bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        // The sequences carry no line end, so without the flush they could sit in the buffer.
        std::fflush(stdout);
    }

    // The size now (80x24 when it cannot be had).
    static void size(int& columns, int& lines) {
        winsize ws{};
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) {
            columns = ws.ws_col;
            lines = ws.ws_row;
        } else {
            columns = 80;
            lines = 24;
        }
    }

    // The key typed, without waiting: 'q', 's', 27 for Esc alone, 0 for
    // nothing (or a key of no meaning here, such as an arrow's sequence).
    int key() const {
        if (!keys_) return 0;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (::poll(&p, 1, 0) != 1) return 0;
        char typed[16];
        const ssize_t n = ::read(STDIN_FILENO, typed, sizeof typed);
        if (n <= 0) return 0;
        // Esc alone arrives as a single byte, while an arrow key sends 27 with more bytes behind
        // it in the same read.
        if (n == 1 && typed[0] == 27) return 27;
        for (ssize_t i = 0; i < n; ++i) {
            if (typed[i] == 27) return 0;  // a sequence, read whole
            if (typed[i] == 'q' || typed[i] == 'Q') return 'q';
            if (typed[i] == 's' || typed[i] == 'S') return 's';
        }
        return 0;
    }

  private:
    termios saved_{};
    bool keys_ = false;
};

// --frames: 1 or more.
bool parseCount(const std::string& text, long& count) {
    // Nine digits reach 999999999 at most, which fits a 32-bit long, so the sum below cannot
    // overflow.
    if (text.empty() || text.size() > 9) return false;
    count = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        count = count * 10 + (c - '0');
    }
    return count >= 1;
}

}  // namespace

void WatchView::resize(int columns, int lines) {
    if (columns == columns_ && lines == lines_) return;
    columns_ = columns;
    lines_ = lines;
    fresh_ = true;
}

std::string WatchView::frame(const link::ScreenImage& image) {
    const BlockPicture picture = drawBlocks(image, blockCellsFor(columns_), encoding_);
    std::string out;
    cellsWritten_ = 0;
    // The number of cells can differ from the last picture's, and the indexes into shown_ would
    // then no longer match.
    if (fresh_ || shown_.size() != picture.cells.size()) {
        out += "\033[2J";
        shown_.assign(picture.cells.size(), std::string());
        fresh_ = false;
        // Every cell is drawn again, light ones too.
        for (std::string& cell : shown_) cell = "\x01";
    }
    const int left = centredIndent(picture.columns, columns_);
    // One line is kept for the status: 24 lines and a picture of 16 give (24 - 1 - 16) / 2 = 3
    // free lines above. A picture taller than the room starts at 0 and is cut at the bottom.
    const int top = std::max(0, (lines_ - 1 - picture.lines) / 2);
    // Starting at -1 makes the first cell written differ from the last line, so it gets a cursor
    // move.
    int lastLine = -1, lastColumn = -1;
    for (int line = 0; line < picture.lines && top + line < lines_ - 1; ++line) {
        for (int column = 0; column < picture.columns && left + column < columns_; ++column) {
            const size_t at = static_cast<size_t>(line * picture.columns + column);
            if (shown_[at] == picture.cells[at]) continue;
            // A cell right after the one written last needs no move.
            if (line != lastLine || column != lastColumn + 1)
                out += moveTo(top + line, left + column);
            out += picture.cells[at];
            shown_[at] = picture.cells[at];
            lastLine = line;
            lastColumn = column;
            ++cellsWritten_;
        }
    }
    return out;
}

std::string WatchView::statusLine(const std::string& text) const {
    std::string line = text;
    // A text longer than the bottom line would wrap there and could scroll the picture away.
    if (static_cast<int>(line.size()) > columns_) line.resize(static_cast<size_t>(columns_));
    return moveTo(lines_ - 1, 0) + "\033[2K" + line;
}

void FrameRate::add(double seconds) {
    times_.push_back(seconds);
    if (times_.size() > kRateWindow) times_.erase(times_.begin());
}

// Counts the gaps between frames, not the frames: 8 times spread over 3.5 seconds are 7 gaps, so
// 2.0 per second. Equal times give 0 and avoid a division by zero.
double FrameRate::perSecond() const {
    if (times_.size() < 2) return 0;
    const double span = times_.back() - times_.front();
    return span > 0 ? static_cast<double>(times_.size() - 1) / span : 0;
}

int runWatchCommand(CommandContext& context, CommandTerminal& terminal) {
    const CommandArgs& args = context.args;
    if (!args.operands.empty())
        return context.usageError("unexpected argument " + args.operands.front());
    // 0 means no limit; it cannot come from the option, since parseCount refuses it.
    long frames = 0;
    if (args.has("--frames") && !parseCount(args.value("--frames"), frames))
        return context.usageError("--frames takes a count of 1 or more");
    // The drawing goes to stdout directly, so an output set to another stream could not receive
    // it.
    if (isatty(STDOUT_FILENO) != 1 || context.out != stdout) {
        context.error("the display is watched on a terminal: standard output is none");
        return kCommandNotDone;
    }
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0' || std::string(term) == "dumb") {
        context.error("the terminal cannot place the cursor (TERM is " +
                      std::string(term == nullptr ? "not set" : term) + ")");
        return kCommandNotDone;
    }
    // Changes the directory of the whole process, so the bare file names used for saving land
    // there.
    if (args.has("--save") && !platform::dosSetCurrentDir(args.value("--save"))) {
        context.error("cannot change to " + args.value("--save"));
        return kCommandNotDone;
    }

    CommandLink link(context, terminal);
    if (!link.open()) return kCommandNotDone;
    // Made after the checks and the opening of the link, so their messages appear on the ordinary
    // screen. Being declared later than the link, it is destroyed first.
    const LiveTerminal live;
    WatchView view(context.textEncoding);
    FrameRate rate;
    NumberedNames names("SCREEN");
    link::ScreenImage current{};
    bool haveFrame = false;
    bool quit = false;
    bool saveAsked = false;
    long shown = 0;
    std::string saved;

    // Keys are read while a frame is being fetched too: q and Esc stop the
    // conversation at once.
    double nextLook = 0;
    const auto lookAtKeys = [&] {
        const double now = secondsNow();
        if (now < nextLook) return;
        nextLook = now + kPollSeconds;
        const int key = live.key();
        if (key == 'q' || key == 27) {
            quit = true;
            link::requestAbort();
        } else if (key == 's') {
            saveAsked = true;
        }
    };
    // The callback refers to local variables here, so it has to be taken off again before the
    // function returns.
    terminal.setPollObserver(lookAtKeys);

    while (!quit && !commandInterrupted() && (frames == 0 || shown < frames)) {
        link::ScreenImage image{};
        link::LinkStatus status;
        {
            // Lives for the fetch alone and is gone before the lines are released.
            const link::ArmedAbort armed;
            status = link::requestScreenImage(link.line(), image);
        }
        link.line().releaseLines();
        lookAtKeys();
        // Leaves before drawing, so a fetch cut short by q does not flash up as a link failure.
        if (quit || commandInterrupted()) break;

        int columns = 0, lines = 0;
        // Asked for on every turn, so a resized window is noticed without a signal handler.
        LiveTerminal::size(columns, lines);
        view.resize(columns, lines);
        std::string out;
        std::string state = "answering";
        if (status == link::status::kDone) {
            current = image;
            haveFrame = true;
            // Counts frames received, not attempts: with --frames 5 and a silent calculator the
            // loop keeps trying.
            ++shown;
            rate.add(secondsNow());
            out += view.frame(current);
        } else {
            state = link::statusReason(status, link::RowWork::kAny, {}) +
                    (haveFrame ? "; the last frame stays" : "");
            // Yields no bytes unless the terminal's size has changed, as the cells are already on
            // the screen.
            if (haveFrame) out += view.frame(current);
        }
        // A request made before the first frame stays pending until there is one to save.
        if (saveAsked && haveFrame) {
            saveAsked = false;
            const varfile::SaveResult result = display_export::saveImage(
                display_export::ImageFormat::Png, names.current().value_or("SCREEN999") + ".png",
                current, names);
            if (result.status == link::status::kDone) {
                saved = "  saved " + result.fileName;
                names.used();
            } else {
                saved = "  not saved: " + link::statusReason(result.status, link::RowWork::kAny,
                                                             context.failures.take());
            }
        }
        char figure[32];
        std::snprintf(figure, sizeof figure, "%.1f frames/s", rate.perSecond());
        out +=
            view.statusLine(std::string(figure) + "  link: " + state + "  q quit  s save" + saved);
        LiveTerminal::write(out);
    }
    terminal.setPollObserver(nullptr);
    return kCommandDone;
}

}  // namespace korvex::cli
