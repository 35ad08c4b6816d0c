/*
 * Turns a token stream into calculator text in one forward pass. detokenize() answers an empty
 * range itself and gives the rest to a Decoder, which takes one code at a time and either reads
 * the operands behind it or writes its row of the token table. A space after a token is owed, not
 * written at once: the next item writes it or drops it, and one still owed at the end is left out.
 */
#include "print/detokenizer.h"

#include "print/calc_codes.h"
#include "print/token_table.h"

namespace korvex::print {

namespace {

class Decoder {
  public:
    Decoder(const uint8_t* start, const uint8_t* end) : pos_(start), end_(end) {
        // Only a starting capacity; the vector still grows when token names need more than two
        // characters per byte.
        out_.reserve(static_cast<size_t>(end - start) * 2);
    }

    std::vector<uint8_t> run() {
        while (pos_ < end_) decodeOne(*pos_++);
        // A member is not moved on return unless asked. The move leaves the decoder spent, so
        // run() is for one call.
        return std::move(out_);
    }

  private:
    void decodeOne(uint8_t code) {
        switch (code) {
            case 0x00:
                return;
            case token::kStringLiteral:
                pendingSpace_ = false;
                out_.push_back('"');
                if (copyUpToNul()) out_.push_back('"');
                return;
            case token::kCountedName:
            case token::kCountedName2:
            case token::kCountedName3: {
                // A count of 0 is an empty name: nothing is written and the
                // spacing stays as it was.
                if (pos_ >= end_) return;
                const uint8_t count = *pos_++;
                if (count == 0) return;
                writeOwedSpace();
                copyCount(count);
                pendingSpace_ = true;
                return;
            }
            case token::kSystemValue: {
                // An index without a name writes nothing, like the empty name.
                if (pos_ >= end_) return;
                const uint8_t index = *pos_++;
                if (index >= kSystemValueCount) return;
                writeOwedSpace();
                append(systemValueTable[index]);
                pendingSpace_ = true;
                return;
            }
            case token::kInlineText:
                writeOwedSpace();
                copyUpToNul();
                return;
            case token::kRawText:
                copyUpToNul();
                return;
            case token::kConvertNext:
                // This space takes the place of an owed one instead of adding to it. arrowNext_
                // then stays set until a short name arrives, whatever other tokens come between.
                out_.push_back(' ');
                pendingSpace_ = false;
                arrowNext_ = true;
                return;
            default:
                break;
        }
        if (code >= token::kShortNameFirst && code <= token::kShortNameLast) {
            writeOwedSpace();
            copyCount(static_cast<size_t>(code - 0x32));
            pendingSpace_ = true;
            if (arrowNext_) {
                out_.push_back(calc::kConvertArrow);
                pendingSpace_ = false;
                arrowNext_ = false;
            }
            return;
        }
        writeRow(tokenTable[code]);
        if (code == token::kGoto) {
            // These two bytes are not text: copied, they would print, and a zero among them would
            // end the label early.
            for (int i = 0; i < 2 && pos_ < end_; ++i) ++pos_;
        }
        if (code == token::kLabel || code == token::kGoto) {
            // Left in place, the 0xFF would be copied into the label as a character.
            if (pos_ < end_ && *pos_ == 0xFF) ++pos_;
            copyUpToNul();
        }
    }

    void writeRow(const TokenRow& row) {
        // A row without spaceBefore cancels the owed space, so it joins the text before it.
        if (row.spaceBefore) writeOwedSpace();
        pendingSpace_ = false;
        append(row.text);
        if (row.spaceAfter) pendingSpace_ = true;
    }

    void writeOwedSpace() {
        if (pendingSpace_) out_.push_back(' ');
        pendingSpace_ = false;
    }

    void append(std::string_view text) {
        for (char c : text) out_.push_back(static_cast<uint8_t>(c));
    }

    // Copies the text up to a NUL and steps over the NUL; false when the
    // stream ended first.
    bool copyUpToNul() {
        while (pos_ < end_) {
            const uint8_t c = *pos_++;
            if (c == 0) return true;
            out_.push_back(c);
        }
        return false;
    }

    void copyCount(size_t count) {
        for (size_t i = 0; i < count && pos_ < end_; ++i) out_.push_back(*pos_++);
    }

    const uint8_t* pos_;
    const uint8_t* end_;
    std::vector<uint8_t> out_;
    bool pendingSpace_ = false;
    bool arrowNext_ = false;
};

}  // namespace

std::vector<uint8_t> detokenize(const uint8_t* start, const uint8_t* end) {
    // The constructor turns end - start into an unsigned size, which a reversed range would make
    // huge.
    if (start == nullptr || end <= start) return {};
    return Decoder(start, end).run();
}

}  // namespace korvex::print
