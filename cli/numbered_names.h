// Numbered file names that never replace a file: PREFIX001, PREFIX002, ...
// The next name a store or an image save tries is the first not used yet in
// this run; a name that is taken (found as the file layer finds names,
// without regard to case) is passed over for the next number. As the
// NameConflict of the store engine and the image save it answers every taken
// name with the next number, up to 999, after which the file is skipped.
#pragma once

#include <optional>
#include <string>

#include "varfile/name_conflict.h"

namespace korvex::cli {

class NumberedNames final : public varfile::NameConflict {
  public:
    static constexpr int kHighest = 999;
    // With three digits, a name of at most eight characters.
    static constexpr size_t kLongestPrefix = 5;

    explicit NumberedNames(std::string prefix) : prefix_(std::move(prefix)) {}

    // The base name tried next (or tried last); nothing after the last.
    std::optional<std::string> current() const;
    // The current name was written: the next one is tried from now on.
    void used() { ++number_; }

    varfile::ConflictChoice nameExists(const std::string&) override;
    std::optional<std::string> newName() override { return current(); }
    varfile::ConflictChoice nameRefused(int16_t, const std::string&) override {
        return varfile::ConflictChoice::Skip;
    }

  private:
    std::string prefix_;
    int number_ = 1;
};

}  // namespace korvex::cli
