// Trust checks of the active developer directory links.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fake_file_query.hpp"
#include "seatbelt_common/developer_directory.hpp"

namespace {

using seatbelt_common::profile_builder::active_developer_directory;
using seatbelt_test::FakeFileQuery;

constexpr const char* kXcodeLink = "/private/var/db/xcode_select_link";
constexpr const char* kSelectLink = "/private/var/select/developer_dir";

// A machine where the first link is trusted and names /opt/dev.
FakeFileQuery trusted_first_link() {
  FakeFileQuery files;
  files.trusted_system_tree();
  files.link(kXcodeLink, "/opt/dev");
  files.directory("/opt/dev", 501);
  return files;
}

struct TrustCase {
  const char* name;
  std::function<void(FakeFileQuery&)> change;
  std::optional<std::string> expected;
};

class DeveloperDirectoryTrust : public testing::TestWithParam<TrustCase> {};

TEST_P(DeveloperDirectoryTrust, GrantsOnlyTrustedLinks) {
  FakeFileQuery files = trusted_first_link();
  GetParam().change(files);
  EXPECT_EQ(active_developer_directory(files), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeveloperDirectoryTrust,
    testing::Values(
        TrustCase{"trusted", [](FakeFileQuery&) {}, "/opt/dev"},
        TrustCase{"link_owned_by_user", [](FakeFileQuery& f) { f.link(kXcodeLink, "/opt/dev", 501); }, std::nullopt},
        TrustCase{"parent_owned_by_user", [](FakeFileQuery& f) { f.directory("/private/var/db", 501); }, std::nullopt},
        TrustCase{"parent_group_writable", [](FakeFileQuery& f) { f.directory("/private/var/db", 0, 0775); },
                  std::nullopt},
        TrustCase{"root_other_writable", [](FakeFileQuery& f) { f.directory("/", 0, 0757); }, std::nullopt},
        TrustCase{"sticky_root_dir_still_trusted", [](FakeFileQuery& f) { f.directory("/private", 0, 01755); },
                  "/opt/dev"},
        TrustCase{"relative_target", [](FakeFileQuery& f) { f.link(kXcodeLink, "opt/dev"); }, std::nullopt},
        TrustCase{"target_missing", [](FakeFileQuery& f) { f.link(kXcodeLink, "/opt/none"); }, std::nullopt},
        TrustCase{"target_not_a_directory",
                  [](FakeFileQuery& f) {
                    f.link(kXcodeLink, "/opt/file");
                    f.file("/opt/file");
                  },
                  std::nullopt},
        TrustCase{"bundle_granted_whole",
                  [](FakeFileQuery& f) {
                    f.link(kXcodeLink, "/Applications/Xcode-beta.APP/Contents/Developer");
                    f.directory("/Applications/Xcode-beta.APP/Contents/Developer");
                  },
                  "/Applications/Xcode-beta.APP"},
        TrustCase{"not_a_bundle_layout",
                  [](FakeFileQuery& f) {
                    f.link(kXcodeLink, "/Applications/Xcode.app/Contents/Dev");
                    f.directory("/Applications/Xcode.app/Contents/Dev");
                  },
                  "/Applications/Xcode.app/Contents/Dev"},
        TrustCase{"not_an_app_extension",
                  [](FakeFileQuery& f) {
                    f.link(kXcodeLink, "/opt/Xcode.bundle/Contents/Developer");
                    f.directory("/opt/Xcode.bundle/Contents/Developer");
                  },
                  "/opt/Xcode.bundle/Contents/Developer"},
        TrustCase{"untrusted_first_falls_back_to_second",
                  [](FakeFileQuery& f) {
                    f.link(kXcodeLink, "/opt/dev", 501);
                    f.link(kSelectLink, "/Library/Developer/CommandLineTools");
                    f.directory("/Library/Developer/CommandLineTools");
                  },
                  "/Library/Developer/CommandLineTools"},
        TrustCase{"trusted_first_wins_over_second",
                  [](FakeFileQuery& f) {
                    f.link(kSelectLink, "/Library/Developer/CommandLineTools");
                    f.directory("/Library/Developer/CommandLineTools");
                  },
                  "/opt/dev"},
        TrustCase{"trusted_first_with_invalid_utf8_omits_and_stops",
                  [](FakeFileQuery& f) {
                    f.link(kXcodeLink, "/opt/d\xFFv");
                    f.directory("/opt/d\xFFv");
                    f.link(kSelectLink, "/Library/Developer/CommandLineTools");
                    f.directory("/Library/Developer/CommandLineTools");
                  },
                  std::nullopt},
        TrustCase{"no_links", [](FakeFileQuery& f) { f = FakeFileQuery{}; }, std::nullopt}),
    [](const testing::TestParamInfo<TrustCase>& info) { return std::string(info.param.name); });

}  // namespace
