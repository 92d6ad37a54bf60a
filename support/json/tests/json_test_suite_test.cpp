#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/json/reader.hpp"
#include "test_support/files.hpp"

namespace support::json {
namespace {

// The JSONTestSuite parsing corpus lives beside the clone, not in it.
std::filesystem::path corpus_dir() {
  return std::filesystem::path(PROJECT_SOURCE_DIR) / ".." / "shared" / "testdata" / "jsontestsuite" / "test_parsing";
}

TEST(JsonTestSuite, EveryFileIsJudgedAsTheGrammarSays) {
  const auto dir = corpus_dir();
  if (!std::filesystem::is_directory(dir)) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::string(ci) == "true") FAIL() << "missing test corpus at " << dir;
    GTEST_SKIP() << "test corpus not found at " << dir;
  }
  int accepted = 0, refused = 0, implementation_defined = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    const std::string text = test_support::read_file(entry.path());
    auto result = parse(text);
    switch (name[0]) {
      case 'y':
        EXPECT_TRUE(result.has_value()) << name << ": " << result.error().display();
        ++accepted;
        break;
      case 'n':
        if (result.has_value()) {
          ADD_FAILURE() << name << " was accepted";
        } else {
          EXPECT_TRUE(result.error().is_syntax()) << name << ": " << result.error().display();
          EXPECT_NE(result.error().code, ErrorCode::Message) << name;
          EXPECT_TRUE(result.error().has_position()) << name;
        }
        ++refused;
        break;
      default:
        ++implementation_defined;  // only that it returns at all
        break;
    }
  }
  EXPECT_GT(accepted, 90);
  EXPECT_GT(refused, 180);
  EXPECT_GT(implementation_defined, 30);
}

}  // namespace
}  // namespace support::json
