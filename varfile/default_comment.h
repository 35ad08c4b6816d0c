// The comment written into new variable files: the kind's long name and the
// local date and time, e.g. "Grouped file dated 03/15/94, 14:07".
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "types/var_types.h"

namespace korvex::varfile {

constexpr size_t kCommentFieldSize = 42;

// A local date and time as the comment shows it.
struct CommentDateTime {
    int year = 0;    // full year, e.g. 1994; only the last two digits are shown
    int month = 0;   // 1-12
    int day = 0;     // 1-31
    int hour = 0;    // 0-23
    int minute = 0;  // 0-59
};

using CommentClock = std::function<CommentDateTime()>;

// Replaces the clock the comment reads (tests fix the time with it); an empty
// function puts back the system's local time.
void setCommentClock(CommentClock clock);
void resetCommentClock();

// The date and time of that clock now; files that show when they were made
// (the EPS picture's creation date) read it too.
CommentDateTime currentCommentTime();

// Appends the date and time as MM/DD/YY, then `separator`, then HH:MM, each
// field two digits wide (a value outside 0-99 keeps its last two digits).
void appendDateTime(std::string& out, const CommentDateTime& t, std::string_view separator);

// The comment text for a new file of kind 0 to 17, at most 36 characters;
// an empty text for any other kind.
std::string defaultComment(FileKind k);

// The same text in the 42-byte comment field form: terminated by a zero byte
// and zero-filled to the end of the field.
void defaultCommentField(FileKind k, uint8_t field[kCommentFieldSize]);

}  // namespace korvex::varfile
