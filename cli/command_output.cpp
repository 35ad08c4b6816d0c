#include "cli/command_output.h"

#include "platform/files/dos_file.h"
#include "platform/files/staged_file.h"

namespace korvex::cli {

bool outputDirUsable(const CommandContext& context) {
    if (!context.args.has("--dir")) return true;
    const std::string dir = context.args.value("--dir");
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
    if (compare_ == NameCase::Blind) {
        for (char& c : key) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return claimed_.insert(key).second;
}

}  // namespace korvex::cli
