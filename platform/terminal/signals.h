// Process signals while the program runs.
//
// SIGTERM and SIGHUP ask the program to end: they only set a flag (and wake a
// waiting terminal through a pipe); readKey turns the flag into
// keys::kTerminateKey and the main loop shuts down the normal way, so the
// terminal, the port and the configuration are all put back in order.
// SIGINT, SIGQUIT and SIGTSTP are ignored: Ctrl-C and Ctrl-Break do nothing.
// A crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) gives the terminal back
// with async-signal-safe calls only and then dies of the same signal with the
// default action, so the exit status and any core dump stay truthful.
// SIGWINCH is left to ncurses.
#pragma once

namespace korvex::platform {

void installSignalHandlers();
// Puts back the dispositions found by installSignalHandlers.
void removeSignalHandlers();

bool terminationRequested();
// What the SIGTERM/SIGHUP handler does; safe to call from a signal handler.
void requestTermination();
// Clears the flag and empties the wake pipe. For tests.
void resetTermination();

// Read end of the pipe that becomes readable when termination is requested, so
// that a backend waiting in poll() wakes at once; -1 before
// installSignalHandlers. The backend may read (drain) it.
int terminationWakeFd();

// The terminal backend records the terminal's line settings just before it
// takes the terminal and forgets them once it has given the terminal back;
// while recorded, a crash restores them and writes the sequences that reset
// colours, show the cursor and leave the alternate screen.
void rememberTerminalModes();
void forgetTerminalModes();

}  // namespace korvex::platform
