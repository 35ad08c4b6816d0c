#include "platform/terminal/terminal_backend.h"

#include "platform/terminal/headless_terminal.h"

namespace korvex::platform {

namespace {

// The terminal in use is the process's (terminal_backend.h): the one
// mutable namespace-scope object of the terminal layer. Null while the
// stand-in is in use.
TerminalBackend* g_backend = nullptr;

// Stands in until a backend is chosen: shows nothing and has no keys, so a
// read of a key fails loudly (HeadlessKeysExhausted) instead of hanging.
TerminalBackend& standIn() {
    static HeadlessTerminal terminal;
    return terminal;
}

}  // namespace

TerminalBackend& terminal() {
    return g_backend ? *g_backend : standIn();
}

void setTerminal(TerminalBackend* backend) {
    g_backend = backend;
}

VideoMemory& videoMemory() {
    return terminal().video();
}

void presentScreen() {
    TerminalBackend& shown = terminal();
    shown.present(shown.video());
}

}  // namespace korvex::platform
