/*
 * Composes a file's default comment from its kind's long name and the time given by a replaceable
 * clock, as text or as a zero-padded field.
 */
#include "varfile/default_comment.h"

#include <cstring>
#include <ctime>
#include <utility>

namespace korvex::varfile {

namespace {

CommentDateTime systemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0, so March, held as 2, becomes 3.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min};
}

CommentClock& commentClock() {
    // Built on first use, so it is ready whenever a caller first needs it.
    static CommentClock clock = systemLocalTime;
    return clock;
}

// Two decimal digits of a value; anything outside 0-99 is reduced to its last
// two digits so that the text keeps its fixed width.
void appendTwoDigits(std::string& out, int value) {
    // 2024 gives 24; the remainder keeps its sign, so -5 stays -5 and is then negated.
    value %= 100;
    if (value < 0) value = -value;
    out += static_cast<char>('0' + value / 10);
    out += static_cast<char>('0' + value % 10);
}

}  // namespace

void setCommentClock(CommentClock clock) {
    // An empty function selects the system clock, so the stored clock can always be called.
    commentClock() = clock ? std::move(clock) : CommentClock(systemLocalTime);
}

void resetCommentClock() {
    commentClock() = systemLocalTime;
}

CommentDateTime currentCommentTime() {
    return commentClock()();
}

void appendDateTime(std::string& out, const CommentDateTime& t, std::string_view separator) {
    appendTwoDigits(out, t.month);
    out += '/';
    appendTwoDigits(out, t.day);
    out += '/';
    appendTwoDigits(out, t.year);
    out += separator;
    appendTwoDigits(out, t.hour);
    out += ':';
    appendTwoDigits(out, t.minute);
}

std::string defaultComment(FileKind k) {
    const std::string_view name = longName(k);
    // A kind without a long name gets an empty comment, and so a field of zeros.
    if (name.empty()) return {};
    const CommentDateTime t = currentCommentTime();
    std::string text(name);
    text += " file dated ";
    appendDateTime(text, t, ", ");
    return text;
}

void defaultCommentField(FileKind k, uint8_t field[kCommentFieldSize]) {
    std::memset(field, 0, kCommentFieldSize);
    const std::string text = defaultComment(k);
    // Copies at most kCommentFieldSize - 1 bytes, so the last one stays zero.
    std::memcpy(field, text.data(),
                text.size() < kCommentFieldSize ? text.size() : kCommentFieldSize - 1);
}

}  // namespace korvex::varfile
