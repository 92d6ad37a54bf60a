#include "sandbox_standin/profile_syntax.hpp"

#include <gtest/gtest.h>
#include <sandbox.h>

#include <filesystem>
#include <string>

#include "test_support/files.hpp"

namespace {

std::string refusal(const std::string& profile) {
  char error[256];
  if (sandbox_standin::check_profile_syntax(profile.c_str(), error, sizeof error)) return "";
  return error;
}

// The profile builder's own output, pinned by its golden test: whatever
// the builder writes, the stand-in must accept, or every run would fail.
TEST(ProfileSyntax, AcceptsEveryGoldenProfileOfTheBuilder) {
  const std::filesystem::path dir = PROJECT_SOURCE_DIR "/backends/seatbelt/common/tests/golden";
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".sb") continue;
    const std::string profile = test_support::read_file(entry.path());
    ASSERT_FALSE(profile.empty()) << entry.path();
    EXPECT_EQ(refusal(profile), "") << entry.path();
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no golden profile in " << dir;
}

TEST(ProfileSyntax, AcceptsTheGeneralForms) {
  for (const char* profile : {
           "(version 1)",
           ";; comment first\n(version 1)\n(import \"bsd.sb\")\n",
           "(version 1)\n(allow file-read* (require-all (subpath \"/a\") (require-not (literal \"/a/b\"))))",
           "(version 1)\n(allow file-read* (require-any (literal \"/a\") (regex #\"^/b/[0-9]+$\")))",
           "(version 1)\n(allow file-read* (subpath \"/a \\\"quoted\\\" \\\\ path\"))",
       }) {
    EXPECT_EQ(refusal(profile), "") << profile;
  }
}

TEST(ProfileSyntax, RefusesBadProfilesWithLineAndReason) {
  struct Case {
    const char* profile;
    const char* reason;
  };
  const Case cases[] = {
      {"", "line 1: the profile must begin with (version 1)"},
      {"(deny default)", "line 1: the profile must begin with (version 1)"},
      {"(version 2)", "line 1: the profile must begin with (version 1)"},
      {"(version 1)\n(allow nonsense-op)", "line 2: unknown operation 'nonsense-op'"},
      {"(version 1)\n(allow file-read* (bogus \"/a\"))", "line 2: unknown filter 'bogus'"},
      {"(version 1)\n(allow file-read* (subpath))", "line 2: filter 'subpath' takes at least one argument"},
      {"(version 1)\n(allow)", "line 2: (allow) names no operation"},
      {"(version 1)\n(allow file-read* (literal \"/a\") file-write*)",
       "line 2: operation 'file-write*' after a filter"},
      {"(version 1)\n(permit default)", "line 2: unknown form 'permit'"},
      {"(version 1)\n(version 1)", "line 2: (version 1) must appear once, first"},
      {"(version 1)\n(allow file-read*\n  (subpath \"/a)\n", "line 3: unterminated string"},
      {"(version 1)\n(allow file-read*\n", "line 3: unexpected end of profile; expected an operation or a filter"},
      {"(version 1)\n)", "line 2: unexpected ')'; expected a top-level form"},
      {"(version 1)\ndefault", "line 2: unexpected 'default'; expected a top-level form"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(refusal(c.profile), c.reason) << c.profile;
  }
}

TEST(ProfileSyntax, DeepNestingIsRefusedNotOverflowed) {
  std::string profile = "(version 1)\n(allow file-read* ";
  for (int i = 0; i < 10000; ++i) profile += "(require-not ";
  EXPECT_EQ(refusal(profile), "line 2: filters nested too deeply");
}

TEST(SandboxInit, ReturnsAnErrorTextThatTheCallerFrees) {
  char* error = nullptr;
  EXPECT_EQ(sandbox_init("(version 1)\n(deny default)\n", 0, &error), 0);
  EXPECT_EQ(error, nullptr);

  EXPECT_EQ(sandbox_init("(version 1)\n(allow teleport)\n", 0, &error), -1);
  ASSERT_NE(error, nullptr);
  EXPECT_STREQ(error, "line 2: unknown operation 'teleport'");
  sandbox_free_error(error);

  error = nullptr;
  EXPECT_EQ(sandbox_init("(version 1)", 1, &error), -1);
  ASSERT_NE(error, nullptr);
  sandbox_free_error(error);

  EXPECT_EQ(sandbox_init(nullptr, 0, nullptr), -1);
}

}  // namespace
