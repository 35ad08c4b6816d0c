// The one decision point for a file name that is taken: a store of received
// or imported variables and an image save both ask a NameConflict what to do
// when the name they are to write exists, and where a new name comes from.
// The screens answer with their dialogs, the command words from their
// options, so that both follow the same rules.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "types/conflict_choice.h"
#include "types/link_status.h"

namespace korvex::varfile {

class NameConflict {
  public:
    virtual ~NameConflict() = default;

    // fileName (extension included) exists: replace it, ask for another name,
    // or give up on this file (Skip) or on the rest as well (Exit).
    virtual ConflictChoice nameExists(const std::string& fileName) = 0;

    // After Rename: the new base name (no extension), or nothing when the
    // user gives up, which skips the file.
    virtual std::optional<std::string> newName() = 0;

    // A new base name fails the name checks (reason: varfile/name_check.h):
    // Rename asks for another, Skip or Exit give up.
    virtual ConflictChoice nameRefused(int16_t reason, const std::string& name) = 0;

    // A new base name has been taken; the file is tried under it next.
    virtual void renamed(const std::string& /*baseName*/) {}
};

// A store's or a save's outcome and the name it ended with: the file name
// written (or tried last) and its base name, as a row shows it.
struct SaveResult {
    link::LinkStatus status = link::status::kDone;
    std::string fileName;
    std::string baseName;
};

// The answer of a caller that asks nobody: an existing name is replaced only
// when overwrite is set, else skipped; no new name is ever offered.
class FixedConflict final : public NameConflict {
  public:
    explicit FixedConflict(bool overwrite) : overwrite_(overwrite) {}
    ConflictChoice nameExists(const std::string&) override {
        return overwrite_ ? ConflictChoice::Overwrite : ConflictChoice::Skip;
    }
    std::optional<std::string> newName() override { return std::nullopt; }
    ConflictChoice nameRefused(int16_t, const std::string&) override {
        return ConflictChoice::Skip;
    }

  private:
    bool overwrite_;
};

}  // namespace korvex::varfile
