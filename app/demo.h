// korvex demo: the full-screen program on the simulated calculator, from any
// directory and without a source tree. It makes a demo directory (a scratch
// one, or DIR with --keep DIR) holding
//
//   data/        the sample files of korvex_samples and KORVEXP.CF; korvex
//                starts here
//   calc/        the simulated calculator's memory (at first the variables
//                of data/DEMO.47g), saved when it stops
//   printout/    printed pages, drawn as PNG files (KORVEX_PRINTER=preview:)
//   cable        the virtual cable of LPT1 (KORVEX_LPT1=cable:)
//   zq47sim.pid, zq47sim.log
//                the calculator's process id (for scripts/calc.sh) and log
//
// starts zq47sim (beside korvex, else on PATH) on the cable, runs the full
// screen, and at exit stops the calculator and says where the files and
// pages are. F9 on the main menu makes the calculator's user press SEND with
// its whole memory, which it sends once a Receive screen waits (as SIGUSR1,
// scripts/calc.sh send, does). Without --keep the scratch directory is
// removed at exit unless a file was saved into data/ or a page printed; then
// it stays and its path is said.
#pragma once

namespace korvex::app {

// argv[1] is "demo". The exit status: the full-screen program's; 1 when the
// demo could not be set up (with the reason); 2 for a usage error.
int runDemo(int argc, const char* const* argv);

}  // namespace korvex::app
