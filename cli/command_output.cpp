/*
 * Decides where a command's output files go, writes them and reports their rows. outputDirUsable
 * tries --dir, and outputPath then builds each target from it. writeRunOutput claims the target in
 * the run's OutputNames before it calls the writer, and printOutputRow turns the result into a
 * row. readDataSection serves the input side: it reports an unreadable file itself, so its caller
 * just goes on to the next one.
 */
#include "cli/command_output.h"

#include "platform/files/dos_file.h"
#include "platform/files/staged_file.h"
#include "varfile/var_file.h"

namespace korvex::cli {

bool outputDirUsable(const CommandContext& context) {
    if (!context.args.has("--dir")) return true;
    const std::string dir = context.args.value("--dir");
    // The directory is tried by changing into it and straight back, because relative paths,
    // --dir's own among them, are resolved from the starting directory.
    const std::string here = platform::dosGetCurrentDir();
    if (!platform::dosSetCurrentDir(dir)) {
        context.error("cannot change to " + dir);
        return false;
    }
    platform::dosSetCurrentDir(here);
    return true;
}

std::string outputPath(const CommandContext& context, const std::string& fileName) {
    if (!context.args.has("--dir")) return fileName;
    std::string dir = context.args.value("--dir");
    // An empty directory gets no slash, which would turn "A.47G" into "/A.47G" in the root.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + fileName;
}

link::LinkStatus writeOutputFile(const std::string& path, const std::vector<uint8_t>& bytes,
                                 bool overwrite) {
    const platform::FilePiece piece{bytes.data(), bytes.size()};
    long written = 0;
    const platform::Placement placement =
        overwrite ? platform::Placement::ExactReplace : platform::Placement::ExactNewName;
    switch (platform::dosWriteWholeFile(path, placement, &piece, 1, written)) {
        case platform::WholeFileResult::Written:
            return link::status::kDone;
        case platform::WholeFileResult::Exists:
            return link::status::kSkipped;
        case platform::WholeFileResult::CannotCreate:
            return link::status::kCantOpen;
        case platform::WholeFileResult::DiskFull:
            return link::status::kDiskFull;
        case platform::WholeFileResult::DeviceOpening:
        case platform::WholeFileResult::DeviceWriting:
            return link::status::kDiskError;
    }
    return link::status::kCantOpen;
}

bool OutputNames::claim(const std::string& path) {
    std::string key = path;
    // Only the key is folded: under Blind "a.47g" and "A.47G" collide, while the caller still
    // writes the path as spelt.
    if (compare_ == NameCase::Blind) {
        for (char& c : key) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return claimed_.insert(key).second;
}

std::string fileRowName(const std::string& path) {
    const std::string base = baseNameOf(path);
    // Without a point, find gives npos and the whole base is taken before the cut:
    // "LONGFILENAME.47G" gives "LONGFILE".
    return base.substr(0, base.find('.')).substr(0, varfile::kMaxNameLength);
}

std::optional<std::vector<uint8_t>> readDataSection(const CommandContext& context,
                                                    const std::string& path, RowTally& tally) {
    const varfile::VarFileBytes file = varfile::readVarFile(path);
    if (file.status != link::status::kDone) {
        printStatusRow(context, fileRowName(path), varfile::kindOfFile(baseNameOf(path), -1),
                       file.status);
        tally.add(file.status);
        return std::nullopt;
    }
    // data points into file, which goes at the return, so the section is copied out.
    const uint8_t* data = varfile::varFileData(file.image());
    return std::vector<uint8_t>(data, data + varfile::varFileDataLength(file.image()));
}

OutputResult writeRunOutput(const CommandContext& context, OutputNames& written,
                            const std::string& target, std::string_view rowName,
                            const std::function<link::LinkStatus()>& write) {
    OutputResult result;
    // The claim stands even if the write then fails, so a later variable with the same target is
    // still refused. This return keeps the default status, kSkipped.
    if (!written.claim(target)) {
        result.skippedBecause = shownName(rowName) + ": " + target +
                                " is written already by this " + std::string(context.word);
        return result;
    }
    result.status = write();
    if (result.status == link::status::kSkipped) {
        result.skippedBecause = target + " exists (--overwrite replaces it)";
    }
    return result;
}

void printOutputRow(const CommandContext& context, std::string_view name, varfile::FileKind kind,
                    const OutputResult& result) {
    if (result.skippedBecause.empty()) {
        printStatusRow(context, name, kind, result.status);
    } else {
        printStatusRowSaying(context, name, kind, result.status, result.skippedBecause);
    }
}

}  // namespace korvex::cli
