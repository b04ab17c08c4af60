#pragma once
// The ratios that kesta-bench exists to show: each benchmark's median beside the median of its
// reference from the same run, held against its goal.

#include <map>
#include <ostream>
#include <string>

namespace kesta::bench {

// Medians of real time in nanoseconds, by benchmark name (without aggregate suffix), and of
// each counter, by "name:counter".
using Medians = std::map<std::string, double>;

// Prints one line per comparison whose benchmarks ran, with its goal and whether it was met.
void PrintSummary(const Medians& medians, std::ostream& out);

} // namespace kesta::bench
