// The dialog shown after a file operation that failed on its device. It names
// the drive and the failure recorded in platform::criticalError() and offers
// Retry and Cancel, or Cancel only. The program's start-up gives it to the
// file layer in use as its prompt (platform/files/files.h).
#pragma once

#include <cstdint>

#include "platform/files/files.h"

namespace korvex::ui {

class Desktop;

// The 16 failure texts by critical-error code, 22 characters each, and the
// one shown for a code without an entry.
extern const char* const kCriticalErrorTexts[16];
extern const char kUnknownCriticalErrorText[];

// reportOnly 0: Retry (highlighted first) and Cancel; 1: Cancel only.
// Returns 0 for retry, 1 for cancel, as the file layer's prompt
// (platform::DiskErrorPrompt) answers.
int16_t DiskErrorDialog(Desktop& desktop, int16_t reportOnly);

// The dialog on a desktop as the file layer's prompt.
class DiskErrorQuestion final : public platform::DiskErrorPrompt {
  public:
    explicit DiskErrorQuestion(Desktop& desktop) : desktop_(desktop) {}
    int16_t ask(int16_t reportOnly) override { return DiskErrorDialog(desktop_, reportOnly); }

  private:
    Desktop& desktop_;
};

}  // namespace korvex::ui
