/*
 * Builds one group file from the variables of several files. The first operand is parsed into a
 * checked name and a target path, the others are read into memory, and their data sections are
 * joined in operand order before anything is stored. A single unreadable input stops the run ahead
 * of the join, so a partial group is never written. Problems found by the join become a status and
 * a message, and the closing row reports the outcome.
 */
#include "cli/join_command.h"

#include <string>
#include <vector>

#include "cli/command_names.h"
#include "cli/command_output.h"
#include "varfile/split_join.h"
#include "varfile/store_engine.h"
#include "varfile/var_file.h"

namespace korvex::cli {

namespace {

// OUT: a directory part, then NAME or NAME.47G (in any case).
bool groupTarget(const std::string& out, std::string& name, std::string& target,
                 std::string& problem) {
    // The directory is cut off first, so a point in it is not taken for an extension:
    // "a.b/calc.47g" gives the directory "a.b/" and the name "calc".
    const size_t slash = out.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : out.substr(0, slash + 1);
    const std::string given = out.substr(dir.size());
    name = given;
    // The first point counts, not the last: "a.b.47G" has the extension ".b.47G" and is refused.
    const size_t point = name.find('.');
    if (point != std::string::npos) {
        std::string extension = name.substr(point);
        for (char& c : extension) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        if (extension != ".47G") {
            problem = "OUT must be a group file, NAME.47G";
            return false;
        }
        name.resize(point);
    }
    const int16_t reason = checkCommandFileName(name);
    if (reason != 0) {
        // OUT's name as given: what is left of ".47G" is nothing to show.
        problem = badCommandNameMessage(reason, given);
        return false;
    }
    // The extension is put back by varFileName, so the target does not keep the letter case in
    // which it was typed.
    target = dir + varfile::varFileName(name, varfile::kind::kGrouped);
    return true;
}

}  // namespace

int runJoinCommand(CommandContext& context) {
    const CommandArgs& args = context.args;
    if (args.operands.size() < 2)
        return context.usageError("OUT.47G and a FILE to join are needed");
    std::string name;
    std::string target;
    std::string problem;
    if (!groupTarget(args.operands.front(), name, target, problem))
        return context.usageError(problem);

    std::vector<std::vector<uint8_t>> sections;
    bool allRead = true;
    // Starts at 1 because operand 0 is the output.
    for (size_t i = 1; i < args.operands.size(); ++i) {
        const std::string& path = args.operands[i];
        const varfile::VarFileBytes file = varfile::readVarFile(path);
        if (file.status != link::status::kDone) {
            printStatusRow(context, fileRowName(path), varfile::kindOfFile(baseNameOf(path), -1),
                           file.status);
            // The loop goes on after a failure, so one run shows a row for every unreadable file.
            allRead = false;
            continue;
        }
        const uint8_t* image = file.image();
        // Copies the data section out, since file and the image inside it are gone at the end of
        // this pass.
        sections.emplace_back(varfile::varFileData(image),
                              varfile::varFileData(image) + varfile::varFileDataLength(image));
    }
    if (!allRead) {
        context.error(target + " is not written");
        return kCommandNotDone;
    }

    const varfile::JoinResult joined = varfile::joinDataSections(sections);
    link::LinkStatus status = link::status::kDone;
    // Only a join without a problem reaches the store; the other cases replace the initial Done
    // with a failure, which the exit status below depends on.
    switch (joined.problem) {
        case varfile::JoinProblem::None:
            status =
                varfile::storeWithoutAsking(target, varfile::kind::kGrouped, joined.data.data(),
                                            joined.data.size(), args.has("--overwrite"));
            // Without --overwrite the store may skip the target; the message adds the reason to
            // the row's bare status.
            if (status == link::status::kSkipped)
                context.error(target + " exists (--overwrite replaces it)");
            break;
        case varfile::JoinProblem::NameTwice:
            status = link::status::kNotAccepted;
            context.error("the name " + shownName(joined.name) +
                          " is given twice; a group holds each name once");
            break;
        case varfile::JoinProblem::TooManyVariables:
            status = link::status::kFileTooLarge;
            context.error("a group file holds at most " +
                          std::to_string(varfile::kMaxGroupVariables) + " variables");
            break;
        case varfile::JoinProblem::TooLarge:
            status = link::status::kFileTooLarge;
            context.error("the group file would be " + std::to_string(varfile::kFileBufferSize) +
                          " bytes or more");
            break;
        case varfile::JoinProblem::NotVariables:
            status = link::status::kNotAccepted;
            context.error("a backup cannot be joined into a group file");
            break;
    }
    // Reached by every outcome of the join, so a refused group has a row as well as its message.
    printStatusRow(context, name, varfile::kind::kGrouped, status);
    return status == link::status::kDone ? kCommandDone : kCommandNotDone;
}

}  // namespace korvex::cli
