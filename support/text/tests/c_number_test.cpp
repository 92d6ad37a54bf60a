#include "support/text/c_number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace support::text {
namespace {

// Reads the whole text or reports how many bytes were read.
std::pair<double, std::size_t> read(const std::string& text) {
  char* end = nullptr;
  double value = strtod_c(text.c_str(), &end);
  return {value, static_cast<std::size_t>(end - text.c_str())};
}

TEST(CNumber, ReadsWithADecimalPointOnly) {
  EXPECT_EQ(read("42"), std::pair(42.0, std::size_t{2}));
  EXPECT_EQ(read("-1.5e3x"), std::pair(-1500.0, std::size_t{6}));
  EXPECT_EQ(read("0x10"), std::pair(16.0, std::size_t{4}));
  EXPECT_EQ(read("4,5"), std::pair(4.0, std::size_t{1}));
  EXPECT_EQ(read("abc").second, 0u);
  EXPECT_TRUE(std::isinf(read("inf").first));
}

}  // namespace
}  // namespace support::text
