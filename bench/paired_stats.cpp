#include "paired_stats.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bench {

double milliseconds(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double microseconds(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::micro>(end - start).count();
}

namespace {

double nearest_rank(const std::vector<double>& sorted, double fraction) {
  const auto n = sorted.size();
  auto rank = static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(n)));
  if (rank < 1) rank = 1;
  if (rank > n) rank = n;
  return sorted[rank - 1];
}

}  // namespace

Spread spread(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const auto n = values.size();
  const double median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  return Spread{median, nearest_rank(values, 0.10), nearest_rank(values, 0.90)};
}

std::vector<double> differences(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> out;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) out.push_back(a[i] - b[i]);
  return out;
}

std::vector<double> ratios(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> out;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) out.push_back(a[i] / b[i]);
  return out;
}

std::vector<std::vector<double>> interleaved(std::size_t rounds, const std::vector<std::function<double()>>& sides) {
  std::vector<std::vector<double>> out(sides.size());
  for (auto& values : out) values.reserve(rounds);
  for (std::size_t round = 0; round < rounds; ++round) {
    for (std::size_t k = 0; k < sides.size(); ++k) {
      const std::size_t side = (round + k) % sides.size();
      out[side].push_back(sides[side]());
    }
  }
  return out;
}

void print(std::string_view label, const Spread& s, std::string_view unit) {
  std::printf("%-44.*s %10.3f %-3.*s [p10 %9.3f .. p90 %9.3f]\n", static_cast<int>(label.size()), label.data(),
              s.median, static_cast<int>(unit.size()), unit.data(), s.p10, s.p90);
}

}  // namespace bench
