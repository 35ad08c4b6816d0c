/*
 * Turns script text into a list of actions without carrying any of them out. loadScript reads a
 * file whole and hands it to parseScript, which takes it line by line, splits each line into words
 * and has parseLine fill one action from them. A failure comes back as false with a message that
 * grows on the way out: the reason, then the line number, then the path. The caller's list is
 * extended only after the whole text has parsed, so a bad line adds nothing to it.
 */
#include "sim/calc_script.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace zq47 {

namespace {

// Counting '\r' as a blank lets lines that end in "\r\n" parse like others. There is no quoting,
// so a path with a space in it becomes two words.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        if (i > start) out.emplace_back(line.substr(start, i - start));
    }
    return out;
}

// The whole word must be the number: "12x" fails although 12 could be read, and so does a value
// too large for long. out changes only on success.
bool number(const std::string& text, long low, long high, long& out) {
    long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    out = v;
    return true;
}

// Needs at least one word in w. On failure a may be half filled, and the caller drops it.
bool parseLine(const std::vector<std::string>& w, CalcAction& a, std::string& why) {
    using K = CalcAction::Kind;
    const std::string& op = w[0];
    size_t args = w.size() - 1;
    auto want = [&](size_t lo, size_t hi) {
        if (args >= lo && args <= hi) return true;
        why = op + ": wrong number of arguments";
        return false;
    };
    long n = 0;
    if (op == "send") {
        if (!want(1, 1000)) return false;
        a.kind = K::SendVariables;
        for (size_t i = 1; i < w.size(); ++i) {
            for (auto& name : splitNames(w[i])) a.names.push_back(name);
        }
        // "send ," passes the argument count but yields no names. An empty list means the whole
        // memory, which is what send-all relies on, so it must not get through here.
        if (a.names.empty()) {
            why = "send: no names";
            return false;
        }
    } else if (op == "send-all") {
        if (!want(0, 0)) return false;
        a.kind = K::SendVariables;
    } else if (op == "send-backup") {
        if (!want(0, 0)) return false;
        a.kind = K::SendBackup;
    } else if (op == "send-screen") {
        if (!want(0, 0)) return false;
        a.kind = K::SendScreen;
    } else if (op == "serve") {
        if (!want(0, 1)) return false;
        a.kind = K::Serve;
        a.count = 1;
        if (args == 1) {
            if (!number(w[1], 1, 1000000, n)) {
                why = "serve: N must be a positive number";
                return false;
            }
            a.count = static_cast<int>(n);
        }
    } else if (op == "wait") {
        if (!want(1, 1)) return false;
        // The upper limit is one day, 86400000 ms, which still fits the int it is cast to.
        if (!number(w[1], 0, 24L * 3600 * 1000, n)) {
            why = "wait: milliseconds expected";
            return false;
        }
        a.kind = K::Wait;
        a.count = static_cast<int>(n);
    } else if (op == "policy") {
        if (!want(1, 1)) return false;
        a.kind = K::SetPolicy;
        if (!parsePolicy(w[1], a.policy)) {
            why = "policy: accept, skip or refuse";
            return false;
        }
    } else if (op == "policy-for") {
        if (!want(2, 2)) return false;
        a.kind = K::SetPolicyFor;
        // Taken as one name, not split at commas as send does.
        a.names = {w[1]};
        if (!parsePolicy(w[2], a.policy)) {
            why = "policy-for: accept, skip or refuse";
            return false;
        }
    } else if (op == "refuse-reason") {
        if (!want(1, 1)) return false;
        if (!number(w[1], 0, 255, n)) {
            why = "refuse-reason: 0 to 255";
            return false;
        }
        a.kind = K::SetRefuseReason;
        a.count = static_cast<int>(n);
    } else if (op == "fault") {
        if (!want(1, 1)) return false;
        a.kind = K::AddFault;
        if (!parseFault(w[1], a.fault, why)) return false;
    } else if (op == "clear-faults") {
        if (!want(0, 0)) return false;
        a.kind = K::ClearFaults;
    } else if (op == "load" || op == "display") {
        // Only the path is kept; a file that does not exist is not noticed while parsing.
        if (!want(1, 1)) return false;
        a.kind = op == "load" ? K::Load : K::LoadDisplay;
        a.path = w[1];
    } else if (op == "save") {
        if (!want(1, 2)) return false;
        a.kind = K::Save;
        a.path = w[1];
        if (args == 2) {
            // With "files", or no second argument, the action keeps its default layout.
            if (w[2] == "group") {
                a.layout = SaveLayout::GroupFile;
            } else if (w[2] != "files") {
                why = "save: layout is files or group";
                return false;
            }
        }
    } else if (op == "quit") {
        if (!want(0, 0)) return false;
        a.kind = K::Quit;
    } else {
        why = "unknown action \"" + op + "\"";
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> splitNames(std::string_view text) {
    std::vector<std::string> out;
    size_t start = 0;
    // Runs one step past the last character so that the end of the text closes the last name.
    // Empty pieces are dropped: "A,,B" gives A and B.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == ',' || text[i] == ' ') {
            if (i > start) out.emplace_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

bool parseScript(std::string_view text, std::vector<CalcAction>& out, std::string& error) {
    std::vector<CalcAction> parsed;
    int lineNo = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        // Counted before blank lines and comments are skipped, so the number in an error matches
        // the line in the file.
        ++lineNo;
        auto w = words(line);
        // Only a '#' that begins the first word makes a comment; after "send A", a '#' would be
        // taken as another name.
        if (w.empty() || w[0][0] == '#') continue;
        CalcAction a;
        std::string why;
        if (!parseLine(w, a, why)) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        }
        parsed.push_back(std::move(a));
    }
    out.insert(out.end(), parsed.begin(), parsed.end());
    return true;
}

bool loadScript(const std::string& path, std::vector<CalcAction>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (!parseScript(ss.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace zq47
