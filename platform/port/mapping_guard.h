// Shared file mappings that survive their file being cut short.
//
// An access to a page of a mapped file beyond the file's end raises SIGBUS,
// which would end the program in the middle of a transfer with the terminal,
// the port and the configuration left as they were. A guarded range is
// instead put back, at the first such access, as private memory holding a
// stand-in image, the access completes on it, and a flag records the loss; the
// owner checks the flag and treats the file as gone.
//
// The SIGBUS handler is installed at the first guard and again whenever
// another handler has replaced it since; it passes every fault outside the
// guarded ranges on to the handler it found.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace korvex::platform {

// The longest stand-in image; the rest of the range reads zero.
constexpr size_t kMaxStandIn = 32;

// Guards [base, base + size). The flag that is set once the file was found
// cut short, or null when no more ranges can be guarded (the range then works
// as before, unguarded).
const std::atomic<bool>* guardMapping(uint8_t* base, size_t size, const uint8_t* standIn,
                                      size_t standInSize);

// Stops guarding the range that starts at base; before it is unmapped.
void unguardMapping(const uint8_t* base);

}  // namespace korvex::platform
