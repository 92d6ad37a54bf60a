#include "kost_common/logger.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/posix/text_output.hpp"
#include "test_support/files.hpp"

namespace {

using kost_common::AuditEvent;
using kost_common::AuditEventKind;
using kost_common::Logger;
using kost_common::logger::format_file_lines;

struct FileLinesCase {
  const char* name;
  std::string text;
  bool terminate;
  std::string expected;
};

TEST(FormatFileLines, SplitsTrimsAndPrefixesEachLine) {
  const FileLinesCase cases[] = {
      {"plain", "abc", true, "[7] abc\n"},
      {"final line feed", "abc\n", true, "[7] abc\n"},
      {"final crlf", "abc\r\n", true, "[7] abc\n"},
      {"two lines", "a\nb", true, "[7] a\n[7] b\n"},
      {"empty line between", "a\n\nb", true, "[7] a\n[7] \n[7] b\n"},
      {"empty text", "", true, "[7] \n"},
      {"only line feed", "\n", true, "[7] \n"},
      {"crlf separated", "a\r\nb", true, "[7] a\n[7] b\n"},
      {"several trailing cr", "a\r\r\r", true, "[7] a\n"},
      {"inner cr kept", "a\rb", true, "[7] a\rb\n"},
      {"open without terminate", "abc", false, "[7] abc"},
      {"closed by own line feed", "abc\n", false, "[7] abc\n"},
      {"two lines open", "a\nb", false, "[7] a\n[7] b"},
      {"two lines closed", "a\nb\n", false, "[7] a\n[7] b\n"},
      {"empty open", "", false, "[7] "},
      {"two final line feeds", "a\n\n", true, "[7] a\n[7] \n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_file_lines(c.text, c.terminate, 7), c.expected) << c.name;
  }
  EXPECT_EQ(format_file_lines("x", true, 1734400000), "[1734400000] x\n");
  EXPECT_EQ(format_file_lines("x", true, 0), "[0] x\n");
}

class LoggerFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("kost_logger_test_" + std::to_string(::getpid()) + "_" +
                                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "run.log").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string file_text() const { return test_support::read_file(path_); }

  // Replaces every "[digits] " time prefix by "[S] ".
  static std::string normalised(const std::string& text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t j = i + 1;
      while (text[i] == '[' && j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
      if (text[i] == '[' && j > i + 1 && text.compare(j, 2, "] ") == 0) {
        out += "[S] ";
        i = j + 2;
      } else {
        out += text[i++];
      }
    }
    return out;
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(LoggerFileTest, EveryOperationAppendsItsLinesToTheFile) {
  Logger logger(true);
  ASSERT_TRUE(logger.enable_file_sink(path_).has_value());
  logger.log_line("a\r\nb");
  logger.write_str("Script code length: 4\n");
  logger.write_str("partial");
  logger.write_str(" rest\n");
  logger.warning_line("careful");
  logger.log_audit_event(AuditEvent(AuditEventKind::PolicyHash).str("backend", "seatbelt"));

  EXPECT_EQ(normalised(file_text()),
            "[S] a\n[S] b\n"
            "[S] Script code length: 4\n"
            "[S] partial[S]  rest\n"
            "[S] careful\n"
            "[S] {\"event\":\"sarn.PolicyHash\",\"backend\":\"seatbelt\"}\n");
  EXPECT_EQ(logger.captured(), "a\r\nb\nScript code length: 4\npartial rest\n");
  EXPECT_EQ(logger.warnings(), std::vector<std::string>{"careful"});
}

TEST_F(LoggerFileTest, AppendsWithoutTruncatingAndCreatesWithMode0666) {
  {
    std::ofstream out(path_);
    out << "earlier\n";
  }
  const mode_t old_mask = ::umask(0);
  const std::string fresh = (dir_ / "fresh.log").string();
  {
    Logger logger(true);
    ASSERT_TRUE(logger.enable_file_sink(fresh).has_value());
  }
  ::umask(old_mask);
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);

  Logger logger(true);
  ASSERT_TRUE(logger.enable_file_sink(path_).has_value());
  logger.log_line("later");
  EXPECT_EQ(normalised(file_text()), "earlier\n[S] later\n");
}

TEST_F(LoggerFileTest, FailedOpenLeavesTheLoggerUnchanged) {
  Logger logger(true);
  ASSERT_TRUE(logger.enable_file_sink(path_).has_value());

  auto missing = logger.enable_file_sink((dir_ / "missing" / "x.log").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().value(), ENOENT);
  auto directory = logger.enable_file_sink(dir_.string());
  ASSERT_FALSE(directory.has_value());
  EXPECT_EQ(directory.error().value(), EISDIR);

  // The first file is still the sink.
  logger.log_line("still here");
  EXPECT_EQ(normalised(file_text()), "[S] still here\n");
}

TEST(Logger, CaptureCollectsAndPrintsNothing) {
  support::posix::StringOutput console;
  Logger logger(true, console);
  logger.log_line("x");
  logger.write_str("y\n");
  logger.warning_line("w");
  logger.log_audit_event(AuditEvent(AuditEventKind::PolicyHash));
  EXPECT_EQ(logger.captured(), "x\ny\n");
  EXPECT_EQ(logger.warnings(), std::vector<std::string>{"w"});
  EXPECT_EQ(console.text(), "");
  EXPECT_FALSE(logger.has_file_sink());
}

TEST(Logger, WithoutCapturePrintsAtOnceAndKeepsBufferEmpty) {
  support::posix::StringOutput console;
  Logger logger(false, console);
  logger.log_line("x");
  EXPECT_EQ(console.text(), "x\n");
  logger.write_str("y");
  EXPECT_EQ(console.text(), "x\ny");
  logger.warning_line("w");
  EXPECT_EQ(console.text(), "x\ny");
  EXPECT_EQ(logger.captured(), "");
}

TEST(AuditEvent, RendersEventThenFieldsInOrder) {
  auto event = AuditEvent(AuditEventKind::PolicyHash)
                   .str("backend", "seatbelt")
                   .str("policy_hash", "sha256:ab")
                   .push_field("count", "3")
                   .str("config_schema_version", "0.10.0-alpha");
  EXPECT_EQ(event.to_json_line(),
            R"({"event":"sarn.PolicyHash","backend":"seatbelt","policy_hash":"sha256:ab","count":3,)"
            R"("config_schema_version":"0.10.0-alpha"})");
  EXPECT_EQ(AuditEvent(AuditEventKind::SandboxIdentity).to_json_line(), R"({"event":"sarn.SandboxIdentity"})");
}

TEST(AuditEvent, EscapesValuesAsJsonStrings) {
  auto event =
      AuditEvent(AuditEventKind::ConfigRejected).str("v", std::string("q\"\\\n\t\b\f\r\x01\x1f\xC3\xA9\x7f", 13));
  EXPECT_EQ(event.to_json_line(),
            "{\"event\":\"sarn.ConfigRejected\",\"v\":\"q\\\"\\\\\\n\\t\\b\\f\\r\\u0001\\u001f\xC3\xA9\x7f\"}");
}

TEST(AuditEvent, KindNamesInDeclarationOrder) {
  const char* names[] = {"sarn.ProcessExited",       "sarn.ProcessTimedOut", "sarn.ProcessKillFailed",
                         "sarn.EnforcementDegraded", "sarn.PolicyHash",      "sarn.NetworkPolicyApplied",
                         "sarn.SandboxTornDown",     "sarn.ConfigRejected",  "sarn.SandboxIdentity"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(kost_common::audit::event_name(static_cast<AuditEventKind>(i)), names[i]);
  }
}

}  // namespace
