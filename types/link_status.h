// Result codes of every link operation and of most file and print
// operations, with the 15-character status word the lists show for each.
#pragma once

#include <cstdint>

namespace korvex::link {

using LinkStatus = int16_t;

namespace status {
constexpr LinkStatus kPrinterError = -10;
constexpr LinkStatus kSkipped = -9;
constexpr LinkStatus kNotAccepted = -8;
constexpr LinkStatus kInvalidFile = -7;
constexpr LinkStatus kChecksumError = -6;
constexpr LinkStatus kBadMachineId = -5;
constexpr LinkStatus kCantOpen = -4;
constexpr LinkStatus kWrongCommand = -3;
constexpr LinkStatus kUserAbort = -2;
constexpr LinkStatus kTimeout = -1;
constexpr LinkStatus kDone = 0;
constexpr LinkStatus kNoStatus = 1;
constexpr LinkStatus kReceived = 2;
constexpr LinkStatus kFileTooLarge = 3;
constexpr LinkStatus kDiskFull = 4;
constexpr LinkStatus kDiskError = 5;
constexpr LinkStatus kReceiving = 6;
constexpr LinkStatus kSending = 7;
constexpr LinkStatus kGrouping = 8;
constexpr LinkStatus kUngrouping = 9;
constexpr LinkStatus kStoring = 10;
constexpr LinkStatus kPrinting = 11;
constexpr LinkStatus kSyntaxError = 12;
constexpr LinkStatus kDimensionError = 13;
}  // namespace status

// The table of 24 words indexed by code + 10, each exactly 15 characters.
extern const char* const kStatusWords[24];

// The word for a code; a code outside -10..13 gives fifteen spaces.
const char* statusWord(LinkStatus code);

}  // namespace korvex::link
