/*
 * Runs one calculator against a port in a single loop that alternates between queued user actions
 * and conversations begun by the program. Callers append actions under mutex_; the loop copies the
 * front action, carries it out and drops it only once it is finished. Each published conversation
 * goes into records_, wakes the waiters and then reaches the listener. Whether the loop has its
 * own thread or the caller's, the stop flags are cleared and port_ is set before it begins, and
 * stop() joins before it takes the wire away.
 */
#include "sim/calc_session.h"

#include <chrono>

namespace zq47 {

namespace {

// Any status not listed here, such as a timeout or a checksum error, sends the caller into
// settle() before the wires are looked at again.
bool needsSettling(int status) {
    return status != result::kOk && status != result::kRefused && status != result::kSkipped &&
           status != result::kNotFound && status != result::kNoAnswer && status != result::kStopped;
}

}  // namespace

CalcSession::CalcSession(Calculator& calc) : calc_(calc) {}

CalcSession::~CalcSession() {
    stop();
}

bool CalcSession::start(const std::string& cablePath, std::string* error) {
    if (running_) {
        if (error) *error = "the session already runs";
        return false;
    }
    // The new wire stays local until it is attached, so a failed attach leaves the members as they
    // were.
    auto wire = std::make_unique<CalcWire>();
    if (!wire->attach(cablePath)) {
        if (error) *error = cablePath + ": cannot attach to the cable";
        return false;
    }
    wire_ = std::move(wire);
    wirePort_ = std::make_unique<WirePort>(*wire_);
    return start(*wirePort_);
}

bool CalcSession::start(CalcPort& port) {
    // After a Quit action the thread has ended but stays joinable, so stop() must come before the
    // next start(). Assigning to a joinable std::thread would end the process.
    if (running_ || thread_.joinable()) return false;
    stop_.clear();
    quit_ = false;
    port.clearStop();
    port_ = &port;
    // Set before the thread exists, so that running() is not false merely because the new thread
    // has yet to be scheduled.
    running_ = true;
    thread_ = std::thread([this, &port] {
        loop(port);
        running_ = false;
    });
    return true;
}

int CalcSession::run(CalcPort& port) {
    if (running_) return 1;
    // Clears what an earlier session left behind; a stop requested before this point is forgotten.
    stop_.clear();
    quit_ = false;
    port.clearStop();
    port_ = &port;
    running_ = true;
    loop(port);
    running_ = false;
    return 0;
}

int CalcSession::run(const std::string& cablePath, std::string* error) {
    auto wire = std::make_unique<CalcWire>();
    if (!wire->attach(cablePath)) {
        if (error) *error = cablePath + ": cannot attach to the cable";
        return 1;
    }
    wire_ = std::move(wire);
    wirePort_ = std::make_unique<WirePort>(*wire_);
    return run(*wirePort_);
}

// Two signals are needed: stop_ is what the loop, settle() and the calculator's calls are given,
// while waitForProgram() gets no flag and has to be ended through the port itself.
void CalcSession::requestStop() {
    stop_.raise();
    if (CalcPort* port = port_.load()) port->stop();
}

// The join comes first because the loop uses the port and the wire until it returns; then the port
// goes before the wire it was built on. Not for use in a listener, since that runs on the
// session's thread and a thread cannot join itself; requestStop() serves there.
void CalcSession::stop() {
    requestStop();
    if (thread_.joinable()) thread_.join();
    port_ = nullptr;
    wirePort_.reset();
    if (wire_) wire_->detach();
    wire_.reset();
}

// Actions may be queued before the session starts; starting does not empty the queue.
void CalcSession::enqueue(CalcAction action) {
    std::lock_guard<std::mutex> lock(mutex_);
    actions_.push_back(std::move(action));
}

void CalcSession::pressSend(const std::vector<std::string>& names) {
    CalcAction a;
    a.kind = CalcAction::Kind::SendVariables;
    a.names = names;
    enqueue(std::move(a));
}

void CalcSession::pressSendBackup() {
    CalcAction a;
    a.kind = CalcAction::Kind::SendBackup;
    enqueue(std::move(a));
}

void CalcSession::pressSendScreen() {
    CalcAction a;
    a.kind = CalcAction::Kind::SendScreen;
    enqueue(std::move(a));
}

// Negative values count as 0. The session's thread reads both numbers without the mutex, so set
// them before it starts.
void CalcSession::setSendRetry(int intervalMs, int tries) {
    retryIntervalMs_ = intervalMs < 0 ? 0 : intervalMs;
    retryTries_ = tries < 0 ? 0 : tries;
}

std::vector<ConversationRecord> CalcSession::records() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return records_;
}

bool CalcSession::waitForRecords(size_t n, int timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The result is the condition's value at the end. Records are never cleared here, so n counts
    // from the session object's construction, not from the latest start.
    return recordsChanged_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                    [&] { return records_.size() >= n; });
}

void CalcSession::setRecordListener(std::function<void(const ConversationRecord&)> listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    recordListener_ = std::move(listener);
}

void CalcSession::setLogListener(std::function<void(const std::string&)> listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    logListener_ = std::move(listener);
}

// The listener is copied under the lock and called without it, so it can call records() or
// enqueue() without a deadlock. Waiters are woken first and may therefore run before the listener
// has finished.
void CalcSession::publish(const ConversationRecord& record) {
    std::function<void(const ConversationRecord&)> listener;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        records_.push_back(record);
        listener = recordListener_;
    }
    recordsChanged_.notify_all();
    if (listener) listener(record);
}

void CalcSession::log(const std::string& line) {
    std::function<void(const std::string&)> listener;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        listener = logListener_;
    }
    if (listener) listener(line);
}

// Copies the front action but leaves it queued, since a send may need another try and a Serve
// lasts over several turns of the loop.
bool CalcSession::takeAction(CalcAction& action) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (actions_.empty()) return false;
    action = actions_.front();
    return true;
}

void CalcSession::dropAction() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!actions_.empty()) actions_.pop_front();
}

// Returns once the wires have been idle for 250 ms without a break, or after 5 s at the latest.
// Every busy look restarts the count: wires last seen busy at 1 s end the wait at about 1.25 s.
void CalcSession::settle(CalcPort& port) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    auto idleSince = Clock::now();
    while (!stop_.raised() && Clock::now() < deadline) {
        if (!port.linesIdle()) {
            idleSince = Clock::now();
        } else if (Clock::now() - idleSince >= std::chrono::milliseconds(250)) {
            return;
        }
        stop_.sleepFor(5);
    }
}

void CalcSession::serveOnce(CalcPort& port) {
    std::vector<ConversationRecord> recs;
    int st = calc_.serve(port, stop_, recs);
    // One call can bring several records or none. They are published before settling, so waiters
    // are not held up by it.
    for (const auto& r : recs) publish(r);
    if (needsSettling(st)) settle(port);
}

// False keeps the action at the front of the queue for another try; true means it is finished,
// whether or not it succeeded.
bool CalcSession::doSend(CalcPort& port, const CalcAction& a) {
    ConversationRecord rec;
    int st = 0;
    switch (a.kind) {
        case CalcAction::Kind::SendBackup:
            st = calc_.sendBackup(port, stop_, rec);
            break;
        case CalcAction::Kind::SendScreen:
            st = calc_.sendScreen(port, stop_, rec);
            break;
        default:
            st = calc_.sendVariables(port, stop_, a.names, rec);
            break;
    }
    if (st == result::kNoAnswer && !stop_.raised()) {
        ++sendTries_;
        // With 3 tries, attempts 1 and 2 return false without leaving a record, and attempt 3 is
        // published even if nobody answers.
        if (retryTries_ == 0 || sendTries_ < retryTries_) {
            calc_.retractConversation();
            stop_.sleepFor(retryIntervalMs_);
            return false;
        }
    }
    sendTries_ = 0;
    publish(rec);
    if (needsSettling(st)) settle(port);
    return true;
}

void CalcSession::doLocal(const CalcAction& a) {
    std::string error;
    switch (a.kind) {
        case CalcAction::Kind::SetPolicy:
            calc_.setPolicy(a.policy);
            log(std::string("policy for every variable: ") + policyName(a.policy));
            break;
        case CalcAction::Kind::SetPolicyFor:
            if (!a.names.empty()) {
                calc_.setPolicyFor(a.names[0], a.policy);
                log("policy for " + a.names[0] + ": " + policyName(a.policy));
            }
            break;
        case CalcAction::Kind::SetRefuseReason:
            // Only the low byte is used, so 300 becomes 44; the log line masks it the same way.
            calc_.setRefuseReason(static_cast<uint8_t>(a.count));
            log("refusal reason: " + std::to_string(a.count & 0xFF));
            break;
        case CalcAction::Kind::AddFault:
            calc_.faults().add(a.fault);
            log("fault: " + describeFault(a.fault));
            break;
        case CalcAction::Kind::ClearFaults:
            calc_.faults().clear();
            log("faults cleared");
            break;
        case CalcAction::Kind::Load:
            // A failed load or save is only logged; the loop drops the action and goes on.
            log(calc_.loadVarFile(a.path, &error) == 0 ? "loaded " + a.path : error);
            break;
        case CalcAction::Kind::LoadDisplay:
            log(calc_.loadDisplay(a.path, &error) == 0 ? "display from " + a.path : error);
            break;
        case CalcAction::Kind::Save: {
            std::vector<std::string> written;
            if (calc_.saveVarFiles(a.path, a.layout, &written, &error) == 0) {
                log("saved " + std::to_string(written.size()) + " file(s) to " + a.path);
            } else {
                log(error);
            }
            break;
        }
        default:
            break;
    }
}

void CalcSession::loop(CalcPort& port) {
    while (!stop_.raised() && !quit_) {
        CalcAction a;
        bool serving = false;
        if (takeAction(a)) {
            switch (a.kind) {
                case CalcAction::Kind::SendVariables:
                case CalcAction::Kind::SendBackup:
                case CalcAction::Kind::SendScreen:
                    // The program got there first: serve it, then try again.
                    if (!port.linesIdle()) {
                        // The send stays at the front and is tried on a later turn.
                        serveOnce(port);
                    } else if (doSend(port, a)) {
                        dropAction();
                    }
                    continue;
                case CalcAction::Kind::Wait:
                    stop_.sleepFor(a.count);
                    dropAction();
                    continue;
                case CalcAction::Kind::Quit:
                    quit_ = true;
                    dropAction();
                    continue;
                case CalcAction::Kind::Serve:
                    // -1 marks a Serve that has not begun, and its count is loaded just once. A
                    // count of 0 or less drops the action at once.
                    if (serveLeft_ < 0) serveLeft_ = a.count;
                    if (serveLeft_ <= 0) {
                        serveLeft_ = -1;
                        dropAction();
                        continue;
                    }
                    serving = true;
                    break;
                default:
                    doLocal(a);
                    dropAction();
                    continue;
            }
        }
        // The wait is kept short so that newly queued actions are noticed; a timeout just starts
        // another turn.
        int w = port.waitForProgram(idlePollMs_);
        if (w == -2) break;
        if (w != 0) continue;
        size_t before = records().size();
        serveOnce(port);
        if (serving) {
            int served = static_cast<int>(records().size() - before);
            // Counts records rather than calls. The floor at 0 matters: 2 left and 3 served would
            // give -1, which would read as not begun and load the count again.
            serveLeft_ = served >= serveLeft_ ? 0 : serveLeft_ - served;
        }
    }
    port.release();
    // A Serve cut short stays queued, and the next session begins it with its full count.
    serveLeft_ = -1;
}

}  // namespace zq47
