// A disk-error prompt (platform/files/files.h) that answers with a plain
// function: a test's scripted or counted answers.
//
//   FunctionPrompt asking{&cancelAll};
//   platform::Files files(platform::fileSystem(), &asking);
#pragma once

#include <cstdint>

#include "platform/files/files.h"

namespace korvex::testing {

class FunctionPrompt final : public platform::DiskErrorPrompt {
  public:
    explicit FunctionPrompt(int16_t (*answer)(int16_t reportOnly)) : answer_(answer) {}
    int16_t ask(int16_t reportOnly) override { return answer_(reportOnly); }

  private:
    int16_t (*answer_)(int16_t reportOnly);
};

}  // namespace korvex::testing
