// Scripts of what the simulated calculator's user does, one action a line:
//
//   send NAME[,NAME...] [NAME...]   press SEND with these variables
//   send-all                        press SEND with the whole memory
//   send-backup                     send the memory as a backup
//   send-screen                     press the print-screen key
//   serve [N]                       serve N conversations the program begins (default 1)
//   wait MS                         do nothing for MS milliseconds
//   policy accept|skip|refuse       for every variable without a policy of its own
//   policy-for NAME accept|skip|refuse
//   refuse-reason N                 the reason byte of a refusal (default 1)
//   fault FAULT                      add a fault (see faultHelp)
//   clear-faults
//   load FILE                       load a variable file into memory
//   display FILE                    load a 1024-byte display image
//   save DIR [files|group]          save the memory
//   quit                            end the session
//
// Blank lines and lines starting with '#' are ignored. Once the script has
// run out the calculator goes on serving the program until it is stopped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/calc_session.h"

namespace zq47 {

// Appends the actions of a script to out. False with "line N: ..." in error.
bool parseScript(std::string_view text, std::vector<CalcAction>& out, std::string& error);
bool loadScript(const std::string& path, std::vector<CalcAction>& out, std::string& error);

// Splits "A,B C" into names.
std::vector<std::string> splitNames(std::string_view text);

}  // namespace zq47
