// Runs a calculator on its end of a cable: it waits for the program and
// serves what the program begins, and it plays what its simulated user does
// (actions: press SEND, wait, change the policy or the faults, save). A
// session runs on a thread of its own (start/stop, for in-process tests) or in
// the calling thread (run, for the command).
//
// The calculator's memory must not be touched while the session runs, except
// by its actions; waitForRecords() returning true is a safe point to read it
// as long as the program does not begin another conversation.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/calc_faults.h"
#include "sim/calc_packet.h"
#include "sim/calc_port.h"
#include "sim/calc_wire.h"
#include "sim/calculator.h"

namespace zq47 {

struct CalcAction {
    enum class Kind : uint8_t {
        SendVariables,  // names; empty for the whole memory
        SendBackup,
        SendScreen,
        Serve,            // serve count conversations begun by the program
        Wait,             // count milliseconds
        SetPolicy,        // policy for every name without one of its own
        SetPolicyFor,     // policy for names[0]
        SetRefuseReason,  // count
        AddFault,         // fault
        ClearFaults,
        Load,         // path: a variable file
        LoadDisplay,  // path: a 1024-byte image
        Save,         // path: a directory, with layout
        Quit,         // end the session
    };
    Kind kind = Kind::Serve;
    std::vector<std::string> names;
    int count = 1;
    Policy policy = Policy::Accept;
    Fault fault;
    std::string path;
    SaveLayout layout = SaveLayout::FilePerVariable;
};

class CalcSession {
  public:
    explicit CalcSession(Calculator& calc);
    ~CalcSession();
    CalcSession(const CalcSession&) = delete;
    CalcSession& operator=(const CalcSession&) = delete;

    // Attaches to the cable file and runs on a thread of its own. False (with
    // a message) when the cable cannot be had or a session already runs.
    bool start(const std::string& cablePath, std::string* error = nullptr);
    // Runs on a thread of its own on a port the caller keeps alive.
    bool start(CalcPort& port);
    // Runs in the calling thread until stop() or a Quit action; returns 0.
    int run(CalcPort& port);
    // Attaches to the cable file and runs in the calling thread: 0, or 1
    // when the cable cannot be had.
    int run(const std::string& cablePath, std::string* error = nullptr);
    // Ends the session from any thread, at the next wait; joins the session's
    // own thread. A conversation under way ends with -2.
    void stop();
    // Asks for the end without joining (safe from a signal-watching thread).
    void requestStop();
    bool running() const { return running_.load(); }

    // What the simulated user does next, in order.
    void enqueue(CalcAction action);
    void pressSend(const std::vector<std::string>& names);
    void pressSendBackup();
    void pressSendScreen();

    // A send that nobody takes (the program is not listening) is tried again
    // every intervalMs, at most tries times in all (0: until stopped).
    // Default: every 500 ms, until stopped.
    void setSendRetry(int intervalMs, int tries);
    // How often the idle loop looks at its actions (default 20 ms).
    void setIdlePollMs(int ms) { idlePollMs_ = ms; }

    std::vector<ConversationRecord> records() const;
    // Waits until at least n conversations are recorded; false after timeoutMs.
    bool waitForRecords(size_t n, int timeoutMs) const;
    // Called on the session's thread after every conversation.
    void setRecordListener(std::function<void(const ConversationRecord&)> listener);
    // Called on the session's thread with a line for every action performed.
    void setLogListener(std::function<void(const std::string&)> listener);

  private:
    void loop(CalcPort& port);
    bool takeAction(CalcAction& action);
    void dropAction();
    void publish(const ConversationRecord& record);
    void log(const std::string& line);
    // After a failed conversation: waits until the program has let go of the
    // wires for a while, so that the end of its failed packet is not taken for
    // the start of a new one.
    void settle(CalcPort& port);
    void serveOnce(CalcPort& port);
    bool doSend(CalcPort& port, const CalcAction& action);
    void doLocal(const CalcAction& action);

    Calculator& calc_;
    StopFlag stop_;
    std::atomic<bool> running_{false};
    std::atomic<bool> quit_{false};
    std::thread thread_;
    std::unique_ptr<CalcWire> wire_;
    std::unique_ptr<WirePort> wirePort_;
    std::atomic<CalcPort*> port_{nullptr};

    mutable std::mutex mutex_;
    mutable std::condition_variable recordsChanged_;
    std::deque<CalcAction> actions_;
    std::vector<ConversationRecord> records_;
    std::function<void(const ConversationRecord&)> recordListener_;
    std::function<void(const std::string&)> logListener_;
    int retryIntervalMs_ = 500;
    int retryTries_ = 0;
    int idlePollMs_ = 20;
    int sendTries_ = 0;
    int serveLeft_ = -1;  // conversations still to serve for the Serve action at the front
};

}  // namespace zq47
