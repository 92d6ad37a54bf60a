#include "kost_common/input_decoding.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using kost_common::config_parser::decode_request_input_classified;

TEST(DecodeRequestInput, Base64Branch) {
  struct Case {
    const char* source;
    bool ok;
    std::string expected;
  };
  const Case cases[] = {
      {"e30=", true, "{}"},
      {"eyJ2ZXJzaW9uIjoiMC4xMC4wLWFscGhhIn0=", true, R"({"version":"0.10.0-alpha"})"},
      {"", true, ""},
      {"e30", false, "Failed to decode base64 configuration"},     // padding left out
      {"e3\n0=", false, "Failed to decode base64 configuration"},  // line break inside
      {" e30=", false, "Failed to decode base64 configuration"},
      {"e31=", false, "Failed to decode base64 configuration"},      // stray trailing bits
      {"/w==", false, "Base64 decoded content is not valid UTF-8"},  // 0xFF
      {"7aCA", false, "Base64 decoded content is not valid UTF-8"},  // a surrogate
  };
  for (const auto& c : cases) {
    auto result = decode_request_input_classified(c.source, true);
    ASSERT_EQ(result.has_value(), c.ok) << c.source;
    EXPECT_EQ(c.ok ? *result : result.error(), c.expected) << c.source;
  }
}

class DecodeFileInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kost_input_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& content) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  std::filesystem::path dir_;
};

TEST_F(DecodeFileInput, ReadsTheFileAsIs) {
  const std::string text = "\xEF\xBB\xBF  {\"version\": \"x\"}\r\n";
  auto result = decode_request_input_classified(write("req.json", text), false);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, text);
}

TEST_F(DecodeFileInput, ReportsEachFailureWithTheEscapedPath) {
  const std::string missing = (dir_ / "missing.json").string();
  EXPECT_EQ(decode_request_input_classified(missing, false).error(), "Configuration file not found: " + missing);
  EXPECT_EQ(decode_request_input_classified("", false).error(), "Configuration file not found: ");

  const std::string with_tab = (dir_ / "a\tb.json").string();
  std::string shown = (dir_ / "a\\tb.json").string();
  EXPECT_EQ(decode_request_input_classified(with_tab, false).error(), "Configuration file not found: " + shown);

  EXPECT_EQ(decode_request_input_classified(dir_.string(), false).error(),
            "Failed to read configuration file '" + dir_.string() + "': Is a directory (os error 21)");

  const std::string latin1 = write("latin1.json", "{\"a\":\"caf\xE9\"}");
  EXPECT_EQ(decode_request_input_classified(latin1, false).error(),
            "Configuration file content is not valid UTF-8: " + latin1);

  write("t\tab.json", "\xFF");
  EXPECT_EQ(decode_request_input_classified((dir_ / "t\tab.json").string(), false).error(),
            "Configuration file content is not valid UTF-8: " + (dir_ / "t\\tab.json").string());
}

TEST_F(DecodeFileInput, UnreadableFileGivesTheSystemText) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string path = write("locked.json", "{}");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  EXPECT_EQ(decode_request_input_classified(path, false).error(),
            "Failed to read configuration file '" + path + "': Permission denied (os error 13)");
}

}  // namespace
