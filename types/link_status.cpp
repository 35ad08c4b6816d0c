/*
 * Turns a link result code into the fixed-width word the status lists show, by shifting the code
 * into a table that runs from -10 to 13.
 */
#include "types/link_status.h"

namespace korvex::link {

const char* const kStatusWords[24] = {
    "Printer Error  ",  // -10
    "Skipped        ",  // -9
    "Not Accepted   ",  // -8
    "Invalid File   ",  // -7
    "Transmit Error ",  // -6
    "Transmit Error ",  // -5
    "Can't open file",  // -4
    "Transmit Error ",  // -3
    "User Abort     ",  // -2
    "Transmit Error ",  // -1
    "Done           ",  // 0
    "               ",  // 1
    "Received       ",  // 2
    "File Too Large ",  // 3
    "Disk is Full   ",  // 4
    "Disk Error     ",  // 5
    "Receiving      ",  // 6
    "Sending        ",  // 7
    "Grouping       ",  // 8
    "Ungrouping     ",  // 9
    "Storing        ",  // 10
    "Printing       ",  // 11
    "Syntax Error   ",  // 12
    "Dimension Error",  // 13
};

const char* statusWord(LinkStatus code) {
    const int value = statusValue(code);
    // statusFromValue casts without a check, so a code can lie outside the table; within it, -10
    // reads entry 0 and 13 reads entry 23.
    if (value < -10 || value > 13) return "               ";
    return kStatusWords[value + 10];
}

}  // namespace korvex::link
