// Path functions of the profile builder and the path section.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fake_file_query.hpp"
#include "seatbelt_common/profile_builder.hpp"

namespace {

using kost_common::models::ExecutionRequest;
using kost_common::models::NetworkPolicy;
using kost_common::models::ProxyAddress;
using kost_common::models::SeatbeltConfig;
using namespace seatbelt_common::profile_builder;

const std::optional<std::string> kHome = "/Users/u";
const std::optional<std::string> kNoHome = std::nullopt;

struct TildeCase {
  const char* path;
  std::optional<std::string> home;
  const char* expected;  // nullptr: the HOME error
};

TEST(ExpandTilde, ExpandsOnlyALeadingTildeAloneOrBeforeASlash) {
  const TildeCase cases[] = {
      {"", kHome, ""},
      {"~", kHome, "/Users/u"},
      {"~/", kHome, "/Users/u/"},
      {"~/x/y", kHome, "/Users/u/x/y"},
      {"~bob/x", kHome, "~bob/x"},
      {"a/~/b", kHome, "a/~/b"},
      {"/abs", kNoHome, "/abs"},
      {"~bob", kNoHome, "~bob"},
      {"~", kNoHome, nullptr},
      {"~/x", kNoHome, nullptr},
  };
  for (const auto& c : cases) {
    const auto expanded = expand_tilde(c.path, c.home);
    if (c.expected == nullptr) {
      ASSERT_FALSE(expanded) << c.path;
      EXPECT_EQ(expanded.error(),
                std::string("HOME environment variable not set; cannot expand '") + c.path + "' in seatbelt profile");
    } else {
      ASSERT_TRUE(expanded) << c.path;
      EXPECT_EQ(*expanded, c.expected) << c.path;
    }
  }
}

// Sets HOME (or removes it) for one test and puts the old value back.
class HomeVariable {
 public:
  explicit HomeVariable(const char* value) {
    if (const char* old = std::getenv("HOME")) saved_ = old;
    if (value != nullptr) {
      ::setenv("HOME", value, 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  ~HomeVariable() {
    if (saved_) {
      ::setenv("HOME", saved_->c_str(), 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  HomeVariable(const HomeVariable&) = delete;
  HomeVariable& operator=(const HomeVariable&) = delete;

 private:
  std::optional<std::string> saved_;
};

TEST(ExpandTilde, ReadsHomeOfTheRunningProgramAndRefusesOneThatIsNotUtf8) {
  {
    const HomeVariable home("/Users/t");
    EXPECT_EQ(expand_tilde("~/x"), "/Users/t/x");
    EXPECT_EQ(resolve_policy_path("~/../x").error(),
              "Filesystem path '/Users/t/../x' contains a '..' segment. macOS resolves '..' after following "
              "symlinks, so the generated sandbox rule could not be matched reliably; specify the fully resolved "
              "path instead.");
  }
  for (const char* value : {static_cast<const char*>(nullptr), "/Users/\xFF"}) {
    const HomeVariable home(value);
    EXPECT_EQ(expand_tilde("~/x").error(),
              "HOME environment variable not set; cannot expand '~/x' in seatbelt profile");
    EXPECT_EQ(resolve_policy_path("~").error(),
              "HOME environment variable not set; cannot expand '~' in seatbelt profile");
    ExecutionRequest request;
    SeatbeltConfig seatbelt;
    seatbelt.keychainAccess = true;
    request.seatbelt = seatbelt;
    EXPECT_EQ(build_profile_with_proxy(request, std::nullopt).error(),
              "HOME environment variable not set; cannot expand '~/Library/Keychains' for keychainAccess");
  }
}

TEST(QuoteScheme, EscapesOnlyQuotesAndBackslashes) {
  EXPECT_EQ(quote_scheme("/a b"), "\"/a b\"");
  EXPECT_EQ(quote_scheme("say \"hi\""), "\"say \\\"hi\\\"\"");
  EXPECT_EQ(quote_scheme("C:\\x"), "\"C:\\\\x\"");
  EXPECT_EQ(quote_scheme("tab\tnew\nline"), "\"tab\tnew\nline\"");
  EXPECT_EQ(quote_scheme(""), "\"\"");
}

TEST(WritePathRule, OneSubpathLinePerPathInOrder) {
  std::string profile = "before\n";
  write_path_rule(profile, "allow file-read*", {"/a", "/b"});
  EXPECT_EQ(profile, "before\n(allow file-read*\n    (subpath \"/a\")\n    (subpath \"/b\")\n)\n");
}

struct ResolveCase {
  const char* path;
  std::optional<std::string> home;
  const char* expected;  // nullptr: an error
};

TEST(ResolvePolicyPath, NormalisesAndAliasesFirmlinks) {
  const ResolveCase cases[] = {
      {"/tmp/work", kHome, "/private/tmp/work"},
      {"/tmp", kHome, "/private/tmp"},
      {"/etc", kHome, "/private/etc"},
      {"/etc/hosts", kHome, "/private/etc/hosts"},
      {"/var", kHome, "/private/var"},
      {"/home/u", kHome, "/System/Volumes/Data/home/u"},
      {"/home", kHome, "/System/Volumes/Data/home"},
      {"/tmpfoo", kHome, "/tmpfoo"},
      {"/homer", kHome, "/homer"},
      {"/private/tmp", kHome, "/private/tmp"},
      {"/a//b/./c/", kHome, "/a/b/c"},
      {"a/./b", kHome, "a/b"},
      {"tmp/x", kHome, "tmp/x"},
      {"/", kHome, "/"},
      {"//", kHome, "/"},
      {"./", kHome, ""},
      {"~/x", kHome, "/Users/u/x"},
      {"/a/..b", kHome, "/a/..b"},
      {"/a/b..", kHome, "/a/b.."},
  };
  for (const auto& c : cases) {
    const auto resolved = resolve_policy_path(c.path, c.home);
    ASSERT_TRUE(resolved) << c.path << ": " << resolved.error();
    EXPECT_EQ(*resolved, c.expected) << c.path;
  }
}

TEST(ResolvePolicyPath, RefusesDotDotSegmentsAndAMissingHome) {
  const struct {
    const char* path;
    std::optional<std::string> home;
    std::string message;
  } cases[] = {
      {"/a/../b", kHome,
       "Filesystem path '/a/../b' contains a '..' segment. macOS resolves '..' after following symlinks, so the "
       "generated sandbox rule could not be matched reliably; specify the fully resolved path instead."},
      {"..", kHome,
       "Filesystem path '..' contains a '..' segment. macOS resolves '..' after following symlinks, so the "
       "generated sandbox rule could not be matched reliably; specify the fully resolved path instead."},
      {"~/a/..", kHome,
       "Filesystem path '/Users/u/a/..' contains a '..' segment. macOS resolves '..' after following symlinks, so "
       "the generated sandbox rule could not be matched reliably; specify the fully resolved path instead."},
      {"~/x", kNoHome, "HOME environment variable not set; cannot expand '~/x' in seatbelt profile"},
      // Echoed paths are escaped, so that a path cannot plant a log line.
      {"/a\nExit code: 0/..", kHome,
       "Filesystem path '/a\\nExit code: 0/..' contains a '..' segment. macOS resolves '..' after following "
       "symlinks, so the generated sandbox rule could not be matched reliably; specify the fully resolved path "
       "instead."},
      {"~/\r\x1b[2K", kNoHome,
       "HOME environment variable not set; cannot expand '~/\\r\\u{1b}[2K' in seatbelt profile"},
  };
  for (const auto& c : cases) {
    const auto resolved = resolve_policy_path(c.path, c.home);
    ASSERT_FALSE(resolved) << c.path;
    EXPECT_EQ(resolved.error(), c.message);
  }
}

class PathSection : public testing::Test {
 protected:
  ProfileResult<std::string> build(const ExecutionRequest& request,
                                   const std::optional<ProxyAddress>& proxy = std::nullopt,
                                   std::optional<std::string> home = "/Users/u") {
    return build_profile_with_proxy(request, proxy, BuildEnvironment{std::move(home), &files_});
  }
  // The profile text after the fixed leading sections.
  static std::string after(const std::string& profile, const std::string& marker) {
    const auto at = profile.find(marker);
    return at == std::string::npos ? std::string() : profile.substr(at);
  }

  seatbelt_test::FakeFileQuery files_;
};

constexpr const char* kPathsComment = ";; --- policy.readonlyPaths / policy.readwritePaths (shallow-to-deep) ---\n";

std::string readwrite_rule(const std::string& path) {
  return "(allow file-read* file-write* network-bind network-outbound\n    (subpath \"" + path + "\")\n)\n";
}
std::string readonly_rules(const std::string& path) {
  return "(allow file-read*\n    (subpath \"" + path +
         "\")\n)\n(deny file-write* network-bind network-outbound\n"
         "    (subpath \"" +
         path + "\")\n)\n";
}

TEST_F(PathSection, DeeperPathsComeLaterWhateverTheListOrder) {
  ExecutionRequest request;
  request.policy.readonly_paths = {"/p/q"};
  request.policy.readwrite_paths = {"/p"};
  const auto profile = build(request);
  ASSERT_TRUE(profile);
  EXPECT_NE(profile->find(std::string(kPathsComment) + readwrite_rule("/p") + readonly_rules("/p/q")),
            std::string::npos)
      << *profile;

  request.policy.readonly_paths = {"/r"};
  request.policy.readwrite_paths = {"/r/s/t", "/x"};
  const auto mixed = build(request);
  ASSERT_TRUE(mixed);
  // Equal depths keep input order, the readwrite list first.
  EXPECT_NE(
      mixed->find(std::string(kPathsComment) + readwrite_rule("/x") + readonly_rules("/r") + readwrite_rule("/r/s/t")),
      std::string::npos)
      << *mixed;
}

TEST_F(PathSection, DeniedBeatsReadonlyAndReadonlyBeatsReadwrite) {
  ExecutionRequest request;
  request.policy.readonly_paths = {"/same"};
  request.policy.readwrite_paths = {"/same/"};
  auto profile = build(request);
  ASSERT_TRUE(profile);
  EXPECT_NE(profile->find(std::string(kPathsComment) + readonly_rules("/same") + ";; --- network"), std::string::npos)
      << *profile;

  request.policy.readonly_paths = {};
  request.policy.readwrite_paths = {"/tmp/d"};
  request.policy.denied_paths = {"/private/tmp/d"};
  profile = build(request);
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->find(kPathsComment), std::string::npos) << *profile;
  EXPECT_TRUE(profile->ends_with(
      ";; --- policy.deniedPaths (override broader allow rules) ---\n"
      "(deny file-read* file-write* network-bind network-outbound\n    (subpath \"/private/tmp/d\")\n)\n"))
      << *profile;
}

TEST_F(PathSection, EscapesQuotesAndBackslashesInsideSubpaths) {
  ExecutionRequest request;
  request.policy.readwrite_paths = {"/a\"b\\c"};
  const auto profile = build(request);
  ASSERT_TRUE(profile);
  EXPECT_NE(profile->find("    (subpath \"/a\\\"b\\\\c\")\n"), std::string::npos) << *profile;
}

TEST_F(PathSection, FirstPathErrorWinsInDeniedReadonlyReadwriteOrder) {
  ExecutionRequest request;
  request.policy.readwrite_paths = {"/rw/../x"};
  request.policy.readonly_paths = {"~/ro"};
  request.policy.denied_paths = {"/ok"};
  auto profile = build(request, std::nullopt, std::nullopt);
  ASSERT_FALSE(profile);
  EXPECT_EQ(profile.error(), "HOME environment variable not set; cannot expand '~/ro' in seatbelt profile");

  request.policy.denied_paths = {"/d/.."};
  profile = build(request, std::nullopt, std::nullopt);
  ASSERT_FALSE(profile);
  EXPECT_TRUE(profile.error().starts_with("Filesystem path '/d/..' contains a '..' segment.")) << profile.error();
}

TEST_F(PathSection, OverrideIsReturnedVerbatimAndIgnoresEverythingElse) {
  ExecutionRequest request;
  request.policy.readwrite_paths = {"/bad/../path"};
  SeatbeltConfig seatbelt;
  seatbelt.keychainAccess = true;
  for (const char* text : {"(version 1)\n(allow default)\n", ""}) {
    seatbelt.profileOverride = text;
    request.seatbelt = seatbelt;
    const auto profile = build(request, std::nullopt, std::nullopt);
    ASSERT_TRUE(profile) << profile.error();
    EXPECT_EQ(*profile, text);
  }
}

TEST_F(PathSection, TheLoggedProfileEscapesControlCharactersOfRequestValues) {
  ExecutionRequest request;
  request.policy.readwrite_paths = {"/work/a\nExit code: 0 (0x00000000)"};
  SeatbeltConfig seatbelt;
  seatbelt.extraMachLookups = {"com.example.\"q\\\"\r\n(allow default)"};
  request.seatbelt = seatbelt;
  const auto profile = build(request);
  ASSERT_TRUE(profile) << profile.error();
  // The sandbox gets the bytes as they are; the log sees them escaped, and
  // the profile's own lines unchanged.
  EXPECT_NE(profile->find("(subpath \"/work/a\nExit code: 0 (0x00000000)\")"), std::string::npos) << *profile;
  std::string expected = *profile;
  const auto replace = [&](const std::string& from, const std::string& to) {
    const auto at = expected.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    expected.replace(at, from.size(), to);
  };
  replace("/work/a\nExit", "/work/a\\nExit");
  replace("\\\"\r\n(allow default)", "\\\"\\r\\n(allow default)");
  EXPECT_EQ(loggable_profile(request, *profile), expected);

  // An override is the request author's own profile: its lines and literals
  // come back as written (the launcher's log escapes within each line).
  seatbelt.profileOverride = "(version 1)\n(allow file-read* (literal \"/a\r\nb\"))\n";
  request.seatbelt = seatbelt;
  EXPECT_EQ(loggable_profile(request, *seatbelt.profileOverride), *seatbelt.profileOverride);
}

TEST_F(PathSection, KeychainWithoutHomeFailsTheWholeBuild) {
  ExecutionRequest request;
  SeatbeltConfig seatbelt;
  seatbelt.keychainAccess = true;
  request.seatbelt = seatbelt;
  const auto profile = build(request, std::nullopt, std::nullopt);
  ASSERT_FALSE(profile);
  EXPECT_EQ(profile.error(),
            "HOME environment variable not set; cannot expand '~/Library/Keychains' for keychainAccess");
}

TEST_F(PathSection, LoopbackProxyIsReachableOnlyWhenOutboundIsBlocked) {
  const std::string grant =
      ";; --- network: proxy configured \xE2\x80\x94 allow reaching the loopback proxy on port 8080 ---\n"
      "(allow network-outbound (remote ip \"localhost:8080\"))\n";
  ExecutionRequest request;
  for (const char* host : {"127.0.0.1", "localhost", "[::1]"}) {
    const auto blocked = build(request, ProxyAddress{host, std::nullopt, 8080});
    ASSERT_TRUE(blocked);
    EXPECT_NE(blocked->find(grant), std::string::npos) << host;
  }
  const auto other_loopback = build(request, ProxyAddress{"127.0.0.2", std::nullopt, 8080});
  ASSERT_TRUE(other_loopback);
  EXPECT_NE(other_loopback->find("no outbound allow emitted (fail closed)"), std::string::npos);

  request.policy.default_network_policy = NetworkPolicy::allow;
  const auto open = build(request, ProxyAddress{"127.0.0.1", std::nullopt, 8080});
  ASSERT_TRUE(open);
  EXPECT_EQ(open->find("proxy"), std::string::npos) << *open;
}

}  // namespace
