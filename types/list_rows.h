// The most rows a list of the program holds: the catalogue of a directory,
// the rows of a receive (its separator and group row included) and a status
// list. One limit for all three, so that every row a catalogue or a receive
// holds has its row in the status list that shows it.
#pragma once

namespace korvex {

constexpr int kMaxListRows = 1500;

}  // namespace korvex
