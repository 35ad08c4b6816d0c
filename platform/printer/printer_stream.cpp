/*
 * Turns a printer's byte stream into pages of dots by moving a position (x_, y_) and darkening
 * what the graphics commands cover. Bytes gather in held_; run reads whole commands from its
 * front, escape and parameterized pick out the command, and bitImage and rasterRow draw through
 * fill, which begins a page when none is open. Pages leave through endPage, to the sink or into
 * the result. The first sequence that belongs to a family fixes the resolution, so it is decided
 * before anything is drawn. An Interpreter serves one stream: feed as often as needed, then finish
 * once.
 */
#include "platform/printer/printer_stream.h"

#include <algorithm>
#include <optional>

namespace korvex::platform {

namespace {

// Positions are kept in 1/3600 inch from the top left corner of the
// printable area.
constexpr int64_t kUnitsPerInch = kSheetUnitsPerInch;
constexpr int64_t kPageWidth = kPrintableWidth;
constexpr int64_t kPageHeight = kPrintableHeight;
// Caps x_ at 115200 units, so a long run of spaces cannot make the position grow without bound.
constexpr int64_t kFarRight = kPageWidth * 4;  // nothing beyond the page is drawn anyway
constexpr int64_t kSixthInch = kUnitsPerInch / 6;
constexpr int64_t kSpaceWidth = kUnitsPerInch / 10;
constexpr int64_t kPinPitch = kUnitsPerInch / 72;
constexpr int64_t kSingleDensityColumn = kUnitsPerInch / 60;
constexpr int64_t kDoubleDensityColumn = kUnitsPerInch / 120;
constexpr int kEpsonDpiX = 120;
constexpr int kEpsonDpiY = 72;
constexpr int kLaserJetDpi = 75;
constexpr int64_t kMaxParameter = 99999999;

constexpr uint8_t kEsc = 0x1B;

// Largest command held back while its bytes are still to come; a longer one
// (a raster row announcing more than this) is read with what has arrived.
constexpr size_t kMaxHeldCommand = 1u << 20;

class Interpreter {
  public:
    // Pages go to sink as they are finished when it is set, else into the
    // result (up to kMaxPrintedPages).
    explicit Interpreter(PrinterPageSink sink = nullptr, bool keepRuns = true)
        : sink_(std::move(sink)), keepRuns_(keepRuns) {}

    void feed(const uint8_t* data, size_t size) {
        // New bytes go behind the unfinished command kept from the last call, so a command cut in
        // two is read in one go.
        held_.insert(held_.end(), data, data + size);
        run(false);
    }

    PrintedStream finish() {
        run(true);
        // A last page with no form feed after it would be lost without this.
        endPage();
        return std::move(out_);
    }

  private:
    // Reads every whole command held; at the end (final) whatever is left.
    void run(bool final) {
        // These point into held_ and are good for this call alone: a later insert may move its
        // storage.
        data_ = held_.data();
        size_ = held_.size();
        pos_ = 0;
        while (more()) {
            // Stops before a partial command has had any effect, so that it can be read again from
            // its first byte when more arrives. At the end of the stream, or with 1 MB held, it is
            // read as it stands, so the readers below have to cope with running out of bytes.
            if (!final && size_ - pos_ < kMaxHeldCommand && !complete(pos_)) break;
            const uint8_t b = next();
            switch (b) {
                case 0x0D:
                    x_ = 0;
                    break;
                case 0x0A:
                    lineFeed();
                    break;
                case 0x0C:
                    formFeed();
                    break;
                case 0x20:
                    x_ = std::min(x_ + kSpaceWidth, kFarRight);
                    break;
                case kEsc:
                    escape();
                    break;
                default:
                    break;
            }
        }
        held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(pos_));
        data_ = nullptr;
        size_ = 0;
        pos_ = 0;
    }

    // Whether the command starting at `at` has all its bytes: the reading
    // below, step by step, without its effects.
    bool complete(size_t at) const {
        // Must stay in step with escape, parameterized and parameterValue: a true given too early
        // would carry out a command with part of its bytes and read the rest as new commands.
        size_t p = at;
        if (data_[p++] != kEsc) return true;
        if (p >= size_) return false;
        const uint8_t command = data_[p++];
        if (command == 'K' || command == 'L') {
            if (size_ - p < 2) return false;
            // Low byte first: 0x2C 0x01 announces 300 columns, so 300 more bytes are waited for.
            const size_t count = static_cast<size_t>(data_[p] | (data_[p + 1] << 8));
            return size_ - p - 2 >= count;
        }
        if (command == 'A') return p < size_;
        if (command != '*') return true;
        if (p >= size_) return false;
        const uint8_t group = data_[p++];
        if (group < 0x60 || group > 0x7E) return true;
        for (;;) {
            if (p < size_ && (data_[p] == '+' || data_[p] == '-')) ++p;
            int64_t value = 0;
            while (p < size_ && data_[p] >= '0' && data_[p] <= '9')
                value = std::min(value * 10 + (data_[p++] - '0'), kMaxParameter);
            if (p < size_ && data_[p] == '.') {
                ++p;
                while (p < size_ && data_[p] >= '0' && data_[p] <= '9') ++p;
            }
            if (p >= size_) return false;
            const uint8_t letter = data_[p];
            const bool carriesOn = letter >= 0x60 && letter <= 0x7E;
            // A byte that is no letter breaks the sequence off. parameterized leaves it unread
            // too, so run takes it next as an ordinary byte.
            if (!carriesOn && (letter < 0x40 || letter > 0x5E)) return true;
            ++p;
            const uint8_t upper = carriesOn ? static_cast<uint8_t>(letter - 0x20) : letter;
            // Raster data may hold any byte value, so it is stepped over by its count before
            // another number is looked for.
            if (group == 'b' && upper == 'W') {
                if (static_cast<int64_t>(size_ - p) < value) return false;
                p += static_cast<size_t>(value);
            }
            if (!carriesOn) return true;
        }
    }

  private:
    bool more() const { return pos_ < size_; }
    uint8_t next() { return data_[pos_++]; }
    uint8_t peek() const { return data_[pos_]; }

    void decideFamily(bool laserJet) {
        if (decided_) return;
        decided_ = true;
        out_.laserJet = laserJet;
    }

    // The page being printed, begun when the first graphics reach it; null
    // once the page limit is reached.
    PrintedPage* page() {
        if (current_) return &*current_;
        if (!sink_ && out_.pages.size() >= kMaxPrintedPages) {
            out_.truncated = true;
            return nullptr;
        }
        PrintedPage p;
        p.dotsPerInchX = out_.laserJet ? kLaserJetDpi : kEpsonDpiX;
        p.dotsPerInchY = out_.laserJet ? kLaserJetDpi : kEpsonDpiY;
        p.width = static_cast<int>(kPageWidth * p.dotsPerInchX / kUnitsPerInch);
        p.height = static_cast<int>(kPageHeight * p.dotsPerInchY / kUnitsPerInch);
        p.rows.assign(static_cast<size_t>(p.rowBytes()) * static_cast<size_t>(p.height), 0);
        current_ = std::move(p);
        return &*current_;
    }

    void endPage() {
        // A page without graphics is neither counted nor put out: two form feeds in a row finish
        // one page at most.
        if (!current_) return;
        // Before this step pagesDone_ is the index from 0 that recordRun stores; after it, the
        // number from 1 that the sink receives.
        ++pagesDone_;
        if (sink_) {
            sink_(*current_, pagesDone_);
        } else {
            out_.pages.push_back(std::move(*current_));
        }
        // Moving the page out leaves the optional filled, so without this page() would go on
        // returning the emptied page.
        current_.reset();
    }

    void wrapAtBottom() {
        // Carries the excess over to the next page. At 600 units a line, the 64th line feed from
        // the top brings y_ to 38400, which ends the page and leaves 0.
        while (y_ >= kPageHeight) {
            endPage();
            y_ -= kPageHeight;
        }
    }

    void lineFeed() {
        // x_ stays where it is; going back to the left edge takes a carriage return.
        y_ += out_.laserJet ? kSixthInch : lineSpacing_;
        wrapAtBottom();
    }

    void formFeed() {
        endPage();
        x_ = 0;
        y_ = 0;
    }

    // Marks the dots of the page that a printed area of w by h units at
    // (ux, uy) covers; every area covers at least one dot.
    void fill(int64_t ux, int64_t uy, int64_t w, int64_t h) {
        PrintedPage* p = page();
        if (p == nullptr) return;
        // Both edges are scaled on their own and rounded down, so neighbouring areas leave no gap.
        // A single-density column at 60 units runs from 60 * 120 / 3600 = 2 to 4, two dots wide. A
        // 300 dpi raster dot of 12 units is a quarter of a page dot, and its edges can round to
        // the same number, hence the minimum of one.
        const int64_t x0 = ux * p->dotsPerInchX / kUnitsPerInch;
        const int64_t y0 = uy * p->dotsPerInchY / kUnitsPerInch;
        const int64_t x1 = std::max(x0 + 1, (ux + w) * p->dotsPerInchX / kUnitsPerInch);
        const int64_t y1 = std::max(y0 + 1, (uy + h) * p->dotsPerInchY / kUnitsPerInch);
        for (int64_t y = y0; y < std::min<int64_t>(y1, p->height); ++y) {
            for (int64_t x = x0; x < std::min<int64_t>(x1, p->width); ++x) {
                p->setDark(static_cast<int>(x), static_cast<int>(y));
            }
        }
    }

    void recordRun(PrintedRunKind kind, int64_t ux, int64_t uy, int count) {
        // Asked for before keepRuns_ is looked at, so that a command of blank columns begins a
        // page whether or not runs are kept.
        PrintedPage* p = page();
        if (p == nullptr || !keepRuns_) return;
        out_.runs.push_back({kind, pagesDone_,
                             static_cast<int>(ux * p->dotsPerInchX / kUnitsPerInch),
                             static_cast<int>(uy * p->dotsPerInchY / kUnitsPerInch), count});
    }

    void escape() {
        if (!more()) return;
        const uint8_t command = next();
        switch (command) {
            case 'K':
                bitImage(PrintedRunKind::kSingleDensity, kSingleDensityColumn);
                break;
            case 'L':
                bitImage(PrintedRunKind::kDoubleDensity, kDoubleDensityColumn);
                break;
            case 'A':
                decideFamily(false);
                // ESC A 8 gives 8 * 50 = 400 units, the height of the eight pins, so graphics
                // lines spaced this way meet without a gap.
                if (more()) lineSpacing_ = next() * kPinPitch;
                break;
            case '2':
                decideFamily(false);
                lineSpacing_ = kSixthInch;
                break;
            case 'E':
                reset();
                break;
            case '*':
                parameterized();
                break;
            default:
                break;
        }
    }

    // ESC K / ESC L: nL nH, then one byte per dot column, bit 7 the top pin.
    void bitImage(PrintedRunKind kind, int64_t columnWidth) {
        decideFamily(false);
        // Reached when the stream ends inside the command: there is nothing to draw, and the rest
        // is dropped.
        if (size_ - pos_ < 2) {
            pos_ = size_;
            return;
        }
        const int count = next() | (next() << 8);
        const int64_t left = x_;
        int column = 0;
        for (; column < count && more(); ++column) {
            const uint8_t b = next();
            for (int pin = 0; pin < 8; ++pin) {
                if (b & (0x80 >> pin)) {
                    fill(left + column * columnWidth, y_ + pin * kPinPitch, columnWidth, kPinPitch);
                }
            }
        }
        // A command cut short by the end of the stream keeps its dots but is not recorded.
        if (column == count) recordRun(kind, left, y_, count);
        // Later output carries on after the columns that arrived: 10 single-density columns from 0
        // leave x_ at 600.
        x_ = std::min(left + column * columnWidth, kFarRight);
    }

    void reset() {
        decideFamily(true);
        // Ends the page first, so that graphics after the reset do not land on top of the old
        // ones.
        endPage();
        x_ = 0;
        y_ = 0;
        rasterOn_ = false;
        rasterDot_ = kUnitsPerInch / kLaserJetDpi;
    }

    // ESC * group, then value-letter pairs: a lower-case letter carries on
    // with the same group, an upper-case one ends the sequence.
    void parameterized() {
        decideFamily(true);
        if (!more()) return;
        const uint8_t group = next();
        if (group < 0x60 || group > 0x7E) return;
        // ESC *t75r100R applies 75 and then 100 to group t; subtracting 0x20 turns the r into the
        // R that apply compares with.
        while (more()) {
            const int64_t value = parameterValue();
            if (!more()) return;
            const uint8_t letter = peek();
            if (letter >= 0x60 && letter <= 0x7E) {
                next();
                apply(group, static_cast<uint8_t>(letter - 0x20), value);
            } else if (letter >= 0x40 && letter <= 0x5E) {
                next();
                apply(group, letter, value);
                return;
            } else {
                return;
            }
        }
    }

    // A missing number reads as 0, and a fraction is skipped: 75.5 gives 75.
    int64_t parameterValue() {
        if (more() && (peek() == '+' || peek() == '-')) next();
        int64_t value = 0;
        while (more() && peek() >= '0' && peek() <= '9') {
            // Clamping at each digit keeps a long number from overflowing, and the cap fits the
            // int in which rasterRow records its count.
            value = std::min(value * 10 + (next() - '0'), kMaxParameter);
        }
        if (more() && peek() == '.') {
            next();
            while (more() && peek() >= '0' && peek() <= '9') next();
        }
        return value;
    }

    void apply(uint8_t group, uint8_t letter, int64_t value) {
        if (group == 't' && letter == 'R') {
            // These divide 3600 evenly, into dots of 48, 36, 24 and 12 units; another value leaves
            // the resolution as it was.
            if (value == 75 || value == 100 || value == 150 || value == 300) {
                rasterDot_ = kUnitsPerInch / value;
            }
        } else if (group == 'r' && letter == 'A') {
            rasterOn_ = true;
            // The rows that follow share this left edge: the current column for a value of 1, else
            // the edge of the printable area.
            rasterLeft_ = value == 1 ? x_ : 0;
        } else if (group == 'r' && (letter == 'B' || letter == 'C')) {
            rasterOn_ = false;
        } else if (group == 'b' && letter == 'W') {
            rasterRow(value);
        }
    }

    // One raster row at the current line, bit 7 of each byte leftmost; the
    // line then moves down by one raster dot.
    void rasterRow(int64_t count) {
        // A row with no start before it begins at the left edge, which also forgets the column of
        // a block already ended.
        if (!rasterOn_) {
            rasterOn_ = true;
            rasterLeft_ = 0;
        }
        wrapAtBottom();
        int64_t i = 0;
        for (; i < count && more(); ++i) {
            const uint8_t b = next();
            for (int bit = 0; bit < 8; ++bit) {
                if (b & (0x80 >> bit)) {
                    fill(rasterLeft_ + (i * 8 + bit) * rasterDot_, y_, rasterDot_, rasterDot_);
                }
            }
        }
        if (i == count)
            recordRun(PrintedRunKind::kRasterRow, rasterLeft_, y_, static_cast<int>(count));
        // Happens for a count of 0 as well, which leaves a blank row. At 75 dots an inch, 800 rows
        // of 48 units fill the page's 38400.
        y_ += rasterDot_;
        wrapAtBottom();
    }

    PrinterPageSink sink_;
    bool keepRuns_ = true;
    std::vector<uint8_t> held_;  // bytes not yet read: the start of an unfinished command
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    size_t pagesDone_ = 0;
    PrintedStream out_;
    std::optional<PrintedPage> current_;
    bool decided_ = false;
    int64_t x_ = 0;
    int64_t y_ = 0;
    int64_t lineSpacing_ = kSixthInch;
    bool rasterOn_ = false;
    int64_t rasterLeft_ = 0;
    int64_t rasterDot_ = kUnitsPerInch / kLaserJetDpi;
};

}  // namespace

// Dot (10, 2) of a page 960 dots wide is in byte 2 * 120 + 1 = 241 under the mask 0x80 >> 2 =
// 0x20. Positions off the page read as light.
bool PrintedPage::dark(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return false;
    const size_t at =
        static_cast<size_t>(y) * static_cast<size_t>(rowBytes()) + static_cast<size_t>(x / 8);
    return (rows[at] & (0x80 >> (x % 8))) != 0;
}

// Sets the bit and leaves the others, so overprinting adds dots without clearing any.
void PrintedPage::setDark(int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const size_t at =
        static_cast<size_t>(y) * static_cast<size_t>(rowBytes()) + static_cast<size_t>(x / 8);
    rows[at] = static_cast<uint8_t>(rows[at] | (0x80 >> (x % 8)));
}

// Null data counts as an empty stream and gives no pages.
PrintedStream interpretPrinterStream(const uint8_t* data, size_t size) {
    Interpreter interpreter;
    if (data != nullptr) interpreter.feed(data, size);
    return interpreter.finish();
}

struct PrinterStreamReader::State {
    // Runs are turned off because their list would grow with the stream, and the reader's finish
    // discards the result.
    explicit State(PrinterPageSink sink) : interpreter(std::move(sink), false) {}
    Interpreter interpreter;
};

// The sink is copied into State and also kept, since finish needs it for the next one. sink_ is
// declared before state_, so it is set by the time State is built.
PrinterStreamReader::PrinterStreamReader(PrinterPageSink sink)
    : sink_(std::move(sink)), state_(std::make_unique<State>(sink_)) {}

// Defined here because unique_ptr needs the whole State type to delete it, and the header only
// declares it.
PrinterStreamReader::~PrinterStreamReader() = default;

void PrinterStreamReader::feed(const uint8_t* data, size_t size) {
    if (data != nullptr && size != 0) state_->interpreter.feed(data, size);
}

void PrinterStreamReader::finish() {
    state_->interpreter.finish();
    // A new State clears position, family, raster settings and page count together, so page
    // numbers start at 1 again.
    state_ = std::make_unique<State>(sink_);
}

}  // namespace korvex::platform
