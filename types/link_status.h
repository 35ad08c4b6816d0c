// Result codes of every link operation and of most file and print
// operations, with the 15-character status word the lists show for each.
#pragma once

#include <cstdint>

namespace korvex::link {

enum class LinkStatus : int16_t {
    kPrinterError = -10,
    kSkipped = -9,
    kNotAccepted = -8,
    kInvalidFile = -7,
    kChecksumError = -6,
    kBadMachineId = -5,
    kCantOpen = -4,
    kWrongCommand = -3,
    kUserAbort = -2,
    kTimeout = -1,
    kDone = 0,
    kNoStatus = 1,
    kReceived = 2,
    kFileTooLarge = 3,
    kDiskFull = 4,
    kDiskError = 5,
    kReceiving = 6,
    kSending = 7,
    kGrouping = 8,
    kUngrouping = 9,
    kStoring = 10,
    kPrinting = 11,
    kSyntaxError = 12,
    kDimensionError = 13,
    // An incoming packet whose data and checksum would not fit the room the
    // receiver has for them. A code of its own, outside the table of words,
    // so that it is told apart from a wrong command; it shows as one
    // ("Transmit Error ", number -3): the packet is not one the conversation
    // can take at this point.
    kPacketTooLong = -100,
    // A variable's data packet of another length than its header announced:
    // a damaged transfer, answered as damaged data are. A code of its own, so
    // that it is told apart from a checksum that did not match; it shows as
    // one ("Transmit Error ", number -6).
    kLengthMismatch = -101,
};

// The codes by name, as the operations return them.
namespace status {
constexpr LinkStatus kPrinterError = LinkStatus::kPrinterError;
constexpr LinkStatus kSkipped = LinkStatus::kSkipped;
constexpr LinkStatus kNotAccepted = LinkStatus::kNotAccepted;
constexpr LinkStatus kInvalidFile = LinkStatus::kInvalidFile;
constexpr LinkStatus kChecksumError = LinkStatus::kChecksumError;
constexpr LinkStatus kBadMachineId = LinkStatus::kBadMachineId;
constexpr LinkStatus kCantOpen = LinkStatus::kCantOpen;
constexpr LinkStatus kWrongCommand = LinkStatus::kWrongCommand;
constexpr LinkStatus kUserAbort = LinkStatus::kUserAbort;
constexpr LinkStatus kTimeout = LinkStatus::kTimeout;
constexpr LinkStatus kDone = LinkStatus::kDone;
constexpr LinkStatus kNoStatus = LinkStatus::kNoStatus;
constexpr LinkStatus kReceived = LinkStatus::kReceived;
constexpr LinkStatus kFileTooLarge = LinkStatus::kFileTooLarge;
constexpr LinkStatus kDiskFull = LinkStatus::kDiskFull;
constexpr LinkStatus kDiskError = LinkStatus::kDiskError;
constexpr LinkStatus kReceiving = LinkStatus::kReceiving;
constexpr LinkStatus kSending = LinkStatus::kSending;
constexpr LinkStatus kGrouping = LinkStatus::kGrouping;
constexpr LinkStatus kUngrouping = LinkStatus::kUngrouping;
constexpr LinkStatus kStoring = LinkStatus::kStoring;
constexpr LinkStatus kPrinting = LinkStatus::kPrinting;
constexpr LinkStatus kSyntaxError = LinkStatus::kSyntaxError;
constexpr LinkStatus kDimensionError = LinkStatus::kDimensionError;
constexpr LinkStatus kPacketTooLong = LinkStatus::kPacketTooLong;
constexpr LinkStatus kLengthMismatch = LinkStatus::kLengthMismatch;
}  // namespace status

// The signed 16-bit number of a code in the table of words (-10 to 13 for
// the codes of the table): kPacketTooLong has the number of kWrongCommand,
// kLengthMismatch that of kChecksumError.
constexpr int16_t statusValue(LinkStatus code) {
    if (code == LinkStatus::kPacketTooLong) return static_cast<int16_t>(LinkStatus::kWrongCommand);
    if (code == LinkStatus::kLengthMismatch)
        return static_cast<int16_t>(LinkStatus::kChecksumError);
    return static_cast<int16_t>(code);
}

// A code from its number; -3 gives kWrongCommand, -6 kChecksumError.
constexpr LinkStatus statusFromValue(int value) {
    return static_cast<LinkStatus>(value);
}

// The table of 24 words indexed by code + 10, each exactly 15 characters.
extern const char* const kStatusWords[24];

// The word for a code: the word of its number, so kPacketTooLong and
// kLengthMismatch give "Transmit Error "; any other code outside -10..13
// gives fifteen spaces.
const char* statusWord(LinkStatus code);

}  // namespace korvex::link
