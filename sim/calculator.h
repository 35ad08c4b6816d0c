// The simulated ZQ-47 calculator: a memory of variables, a display, what it
// does with the variables the program sends (its policy), the faults it
// commits, and the conversations it plays on its end of the cable.
//
// Memory is kept in the order variables arrive; a variable replaces one of the
// same name (nameless variables, such as the ranges, replace one of the same
// type). After a backup that is not in this calculator's own layout, the
// memory is that backup, held as it came, and it is sent back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/calc_faults.h"

namespace zq47 {

class CalcPort;
class StopFlag;

constexpr size_t kDisplayBytes = 1024;
constexpr int kDisplayWidth = 128;
constexpr int kDisplayHeight = 64;
// 64 rows of 16 bytes, top row first; in a byte the most significant bit is
// the leftmost pixel; 1 is dark.
using DisplayImage = std::array<uint8_t, kDisplayBytes>;

bool displayPixel(const DisplayImage& image, int x, int y);
void setDisplayPixel(DisplayImage& image, int x, int y, bool dark);

constexpr uint8_t kBackupType = 29;
constexpr uint8_t kPrintScreenType = 20;

struct Variable {
    uint8_t type = 0;
    std::string name;  // calculator characters, 0 to 8
    std::vector<uint8_t> data;
};

// The whole memory as it travels: the header announced with type 29 (its
// third byte) and the three parts sent as data packets.
struct Backup {
    std::vector<uint8_t> header;
    std::array<std::vector<uint8_t>, 3> parts;
};

// What the calculator does with a variable the program announces.
enum class Policy : uint8_t { Accept, Skip, Refuse };
bool parsePolicy(std::string_view text, Policy& out);
const char* policyName(Policy p);

enum class SaveLayout : uint8_t {
    FilePerVariable,  // NAME.47x, the letter by the variable's type
    GroupFile,        // every variable in MEMORY.47G
};

// Whether the memory can be saved into dir when the calculator stops: it must
// be a directory this process can create files in (tried with a scratch file,
// removed again). Empty when it can; else what is wrong, naming dir.
std::string saveDirProblem(const std::string& dir);

// One variable of a conversation and what became of it.
struct ItemRecord {
    uint8_t type = 0;
    std::string name;
    // Receiving: 0 stored, kSkipped, kRefused (by the calculator's policy),
    // or the failure that ended the conversation. Sending: 0 sent, kSkipped
    // or kRefused by the program, or the failure.
    int outcome = 0;
};

// One conversation as the calculator saw it.
struct ConversationRecord {
    enum class Kind : uint8_t {
        Received,       // the program sent variables (or a backup)
        ScreenRequest,  // the program asked for the display
        SentVariables,  // the calculator's user sent variables
        SentBackup,     // ... a backup
        SentScreen,     // ... a print-screen image
        Unknown,        // the program began with a packet that starts no conversation
    };
    Kind kind = Kind::Unknown;
    int number = 0;  // the conversation's number, from 1
    int status = 0;  // 0, or the failure that ended it (see result:: in calc_packet.h)
    bool endOfTransmission = false;  // an end of transmission went or came
    bool backupRestored = false;     // the memory was replaced by a backup
    std::vector<ItemRecord> items;
    std::string note;
};
const char* kindName(ConversationRecord::Kind kind);
// One line for logs: "#3 received: A stored, B skipped; end of transmission".
std::string describeRecord(const ConversationRecord& record);

class Calculator {
  public:
    Calculator();

    // --- memory
    const std::vector<Variable>& variables() const { return vars_; }
    const Variable* find(std::string_view name) const;
    void store(Variable v);
    void clearMemory();
    // True while the memory is a backup that this calculator cannot take apart.
    bool holdsForeignBackup() const { return foreign_.has_value(); }

    // --- variable files
    // Loads one variable file: its variables are stored, a backup file
    // replaces the memory. 0, -4 when it cannot be read, -7 when it is not a
    // valid variable file (error says why).
    int loadVarFile(const std::string& path, std::string* error = nullptr);
    // Loads every *.47? file of dir except backup files, in name order.
    // Returns the number of files loaded, or -4 when dir cannot be read; files
    // that fail are left out and described in problems.
    int loadDirectory(const std::string& dir, std::vector<std::string>* problems = nullptr);
    // Writes the memory to dir (which must exist), replacing files of the
    // same names. File names come from the variable names, with characters
    // other than letters and digits made '_', and a digit appended when two
    // would clash; nameless variables are named by type (PRTSCRN, Func, ...).
    // A foreign backup is written as BACKUP.47B. An empty memory writes
    // nothing. 0, or -4 when a file cannot be written.
    int saveVarFiles(const std::string& dir, SaveLayout layout,
                     std::vector<std::string>* written = nullptr,
                     std::string* error = nullptr) const;

    // --- display
    DisplayImage& display() { return display_; }
    const DisplayImage& display() const { return display_; }
    // A frame around the display, "ZQ-47" at the top left and a parabola on
    // axes: something plainly recognisable in a copy.
    static DisplayImage defaultDisplay();
    // A file of exactly 1024 bytes in the display layout. 0, -4 or -7.
    int loadDisplay(const std::string& path, std::string* error = nullptr);

    // --- backup
    // The memory as a backup. -7 when it is too large for the 16-bit part
    // lengths, else 0.
    int makeBackup(Backup& out) const;
    // Replaces the memory. True when the backup was in this calculator's own
    // layout; otherwise the memory becomes the backup as it is.
    bool restoreBackup(const Backup& backup);

    // --- policy
    void setPolicy(Policy p) { policy_ = p; }
    Policy policy() const { return policy_; }
    void setPolicyFor(const std::string& name, Policy p) { policyByName_[name] = p; }
    void clearPolicies();
    // The policy for an announced name; a backup is looked up as "BACKUP".
    Policy policyFor(std::string_view name) const;
    // The reason byte of a refusal (default 1; 2 would mean skip).
    void setRefuseReason(uint8_t reason) { refuseReason_ = reason; }
    uint8_t refuseReason() const { return refuseReason_; }

    // --- faults and timing
    FaultPlan& faults() { return faults_; }
    const FaultPlan& faults() const { return faults_; }
    // How long the calculator waits for the program's next packet inside a
    // conversation (default 3000 ms). The program answers at once, so this
    // only bounds how long a conversation the program left lingers.
    void setPacketWaitMs(int ms) { packetWaitMs_ = ms; }
    int packetWaitMs() const { return packetWaitMs_; }
    int conversationCount() const { return conversations_; }
    // Takes back the number of the conversation just begun, when it never
    // took place (nobody took its first byte), so that fault numbers and
    // record numbers count only real conversations.
    void retractConversation() {
        if (conversations_ > 0) --conversations_;
    }

    // --- conversations
    // Serves what the program began; call it once a wire is pulled. Appends
    // one record per conversation (the program may go straight on from one
    // to the next) and returns the status of the last.
    int serve(CalcPort& port, StopFlag& stop, std::vector<ConversationRecord>& out);
    // The user presses SEND with these variables (all of memory when names is
    // empty), with the memory (a backup in three parts), or with the
    // print-screen key.
    int sendVariables(CalcPort& port, StopFlag& stop, const std::vector<std::string>& names,
                      ConversationRecord& record);
    int sendBackup(CalcPort& port, StopFlag& stop, ConversationRecord& record);
    int sendScreen(CalcPort& port, StopFlag& stop, ConversationRecord& record);

  private:
    int beginConversation(ConversationRecord& record, ConversationRecord::Kind kind);
    int sendItems(CalcPort& port, StopFlag& stop, const std::vector<Variable>& items,
                  ConversationRecord& record);

    std::vector<Variable> vars_;
    std::optional<Backup> foreign_;
    DisplayImage display_{};
    Policy policy_ = Policy::Accept;
    std::map<std::string, Policy, std::less<>> policyByName_;
    uint8_t refuseReason_ = 1;
    FaultPlan faults_;
    int packetWaitMs_ = 3000;
    int conversations_ = 0;
};

// The name a variable of a type is known by when its header carries none of
// its own (PRTSCRN, Func, Polar, Param, DifEq, ZRCL, BACKUP); empty for others.
const char* fixedNameOfType(uint8_t type);
// The extension letter of single-variable files of a type; 'G' for a type
// without one of its own.
char extensionLetterOfType(uint8_t type);

}  // namespace zq47
