#include "sandbox_standin/profile_syntax.hpp"

#include <gtest/gtest.h>
#include <sandbox.h>

#include <string>

namespace {

std::string refusal(const std::string& profile) {
  char error[256];
  if (sandbox_standin::check_profile_syntax(profile.c_str(), error, sizeof error)) return "";
  return error;
}

// The shapes the profile builder emits, one of each.
constexpr const char* kBuilderLikeProfile = R"((version 1)
(deny default)
;; --- baseline ---
(allow process-fork)
(allow signal (target same-sandbox))
(allow mach-lookup
    (global-name "com.apple.system.logger")
    (global-name-regex #"^com\.apple\.lsd\."))
(allow file-read-data (literal "/"))
(allow file-read* file-write* file-ioctl
    (literal "/dev/tty")
    (regex #"^/dev/ttys[0-9]+$"))
(allow file-read* file-write* network-bind network-outbound
    (subpath "/private/tmp/a \"quoted\" \\ path")
)
(deny file-write* network-bind network-outbound
    (subpath "/x")
)
(allow network-outbound (remote ip "localhost:8080"))
(allow network-bind (local ip))
(allow system-socket)
(allow pseudo-tty)
(allow ipc-posix-shm-read-data ipc-posix-shm-write-data ipc-posix-shm-write-create)
(deny iokit-open (iokit-user-client-class "IOHIDLibUserClient"))
(allow mach-lookup)
(allow file-read* (require-all (subpath "/a") (require-not (literal "/a/b"))))
)";

TEST(ProfileSyntax, AcceptsEveryShapeTheBuilderWrites) {
  EXPECT_EQ(refusal(kBuilderLikeProfile), "");
  EXPECT_EQ(refusal("(version 1)"), "");
  EXPECT_EQ(refusal(";; comment first\n(version 1)\n(import \"bsd.sb\")\n"), "");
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
      {"(version 1)\n(allow file-read* (literal \"/a\") file-write*)", "line 2: operation 'file-write*' after a filter"},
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
