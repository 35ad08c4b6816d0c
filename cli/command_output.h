// Where the commands that write many files put them: the directory of --dir,
// whole files written under a temporary name and put in place only when
// complete, and the names one run has written already.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli/command_context.h"
#include "types/link_status.h"

namespace korvex::cli {

// True when DIR of --dir (or no --dir) is a directory the command can use;
// otherwise a message on err.
bool outputDirUsable(const CommandContext& context);

// The file name inside the --dir directory, or as it is without --dir.
std::string outputPath(const CommandContext& context, const std::string& fileName);

// The bytes as the whole file at path, a name of the PC's own taken exactly
// as given (a file whose name differs only in letter case is another file,
// left alone): an existing file is refused (kSkipped) unless overwrite;
// kCantOpen when it cannot be created, kDiskFull when the disk is full,
// kDiskError on a device failure. No partial file is ever left.
link::LinkStatus writeOutputFile(const std::string& path, const std::vector<uint8_t>& bytes,
                                 bool overwrite);

// How the output files of a run are told apart: variable files without
// regard to case, as the program finds them; the PC's own files (export's)
// exactly as spelt.
enum class NameCase { Blind, Exact };

// The output files of one run: a second variable that would go to the same
// file is refused rather than replacing the first.
class OutputNames {
  public:
    explicit OutputNames(NameCase compare) : compare_(compare) {}
    // True the first time a path is claimed.
    bool claim(const std::string& path);

  private:
    NameCase compare_;
    std::set<std::string> claimed_;
};

// The row name of a file that could not be read: its base name up to the
// first point, at most 8 characters.
std::string fileRowName(const std::string& path);

// The data section of the variable file at path, read whole; a file that
// cannot be read gets its row, named after the file, and gives nothing.
std::optional<std::vector<uint8_t>> readDataSection(const CommandContext& context,
                                                    const std::string& path, RowTally& tally);

// What became of one output file of a run.
struct OutputResult {
    link::LinkStatus status = link::status::kSkipped;
    // Why it was skipped here (it was written already by this run, or it
    // exists and may not be replaced); empty otherwise.
    std::string skippedBecause;
};

// One output file of a run, for the row called rowName: refused when this run
// wrote target already, else written by write (which returns kSkipped for
// an existing file it may not replace).
OutputResult writeRunOutput(const CommandContext& context, OutputNames& written,
                            const std::string& target, std::string_view rowName,
                            const std::function<link::LinkStatus()>& write);

// The row of an output file: with its own reason when it was skipped here,
// else as printStatusRow says it.
void printOutputRow(const CommandContext& context, std::string_view name, varfile::FileKind kind,
                    const OutputResult& result);

}  // namespace korvex::cli
