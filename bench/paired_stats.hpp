#pragma once

// Side-by-side timing for the benchmarks: two (or more) measurements taken in
// alternating order, compared through their paired differences, so that a
// machine busy with other work slows both sides of a pair alike.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

// Milliseconds and microseconds between two clock readings.
double milliseconds(Clock::time_point start, Clock::time_point end);
double microseconds(Clock::time_point start, Clock::time_point end);

// Median and 10th/90th percentiles (nearest rank) of a sample.
struct Spread {
  double median = 0;
  double p10 = 0;
  double p90 = 0;
};
Spread spread(std::vector<double> values);

// a[i] - b[i] and a[i] / b[i] for every pair.
std::vector<double> differences(const std::vector<double>& a, const std::vector<double>& b);
std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b);

// One line: the label, then "median  [p10 .. p90]" with the unit.
void print(std::string_view label, const Spread& s, std::string_view unit);

// Runs `rounds` rounds of every side, each round starting one side further
// along, and gives each side's measurements (what each side returns) in
// round order.
std::vector<std::vector<double>> interleaved(std::size_t rounds, const std::vector<std::function<double()>>& sides);

}  // namespace bench
