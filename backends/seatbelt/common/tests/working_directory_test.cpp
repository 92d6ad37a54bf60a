// The directory the sandboxed command starts in, and the system file queries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fake_file_query.hpp"
#include "seatbelt_common/file_query.hpp"
#include "seatbelt_common/working_directory.hpp"

namespace {

using kost_common::models::ExecutionRequest;
using seatbelt_common::seatbelt_runner::absolute_working_directory;
using seatbelt_common::seatbelt_runner::resolved_working_directory_opt;
using seatbelt_test::FakeFileQuery;

ExecutionRequest request_with(std::string working_directory, std::vector<std::string> readwrite,
                              std::vector<std::string> readonly = {}) {
  ExecutionRequest request;
  request.working_directory = std::move(working_directory);
  request.policy.readwrite_paths = std::move(readwrite);
  request.policy.readonly_paths = std::move(readonly);
  return request;
}

class WorkingDirectory : public testing::Test {
 protected:
  void SetUp() override {
    files_.directory("/Users/u/proj");
    files_.directory("/ro");
    files_.directory("/rw2");
    files_.file("/Users/u/file");
  }
  std::optional<std::string> resolve(const ExecutionRequest& request,
                                     const std::optional<std::string>& home = "/Users/u") {
    return resolved_working_directory_opt(request, home, files_);
  }
  FakeFileQuery files_;
};

TEST_F(WorkingDirectory, RequestDirectoryIsUsedAsWrittenWithTildeExpanded) {
  EXPECT_EQ(resolve(request_with(" /x/../y ", {"/rw2"})), " /x/../y ");
  EXPECT_EQ(resolve(request_with("/missing", {"/rw2"})), "/missing");
  EXPECT_EQ(resolve(request_with("~/proj", {})), "/Users/u/proj");
  EXPECT_EQ(resolve(request_with("~/proj", {}), std::nullopt), "~/proj");
  EXPECT_EQ(resolve(request_with("w", {})), "w");
}

TEST_F(WorkingDirectory, FallsBackToTheFirstExistingPolicyDirectory) {
  EXPECT_EQ(resolve(request_with("", {"/missing", "~/proj"})), "/Users/u/proj");
  EXPECT_EQ(resolve(request_with(" \t\xE3\x80\x80", {" ", "~/file", "/rw2"}, {"/ro"})), "/rw2");
  EXPECT_EQ(resolve(request_with("", {"/missing"}, {"/ro"})), "/ro");
  EXPECT_EQ(resolve(request_with("", {"/missing", "~/proj"}), std::nullopt), std::nullopt);
  EXPECT_EQ(resolve(request_with("", {})), std::nullopt);
}

// The running system: links are followed, a dangling one or a file is
// passed over, and the chosen entry is returned as written.
TEST(WorkingDirectoryOnThisSystem, FollowsLinksToExistingDirectories) {
  const auto dir = std::filesystem::temp_directory_path() / ("seatbelt_wd_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "target");
  std::filesystem::create_directory_symlink(dir / "target", dir / "link");
  std::filesystem::create_directory_symlink(dir / "none", dir / "dangling");
  std::ofstream(dir / "file") << "x";

  const std::string dangling = (dir / "dangling").string();
  const std::string file = (dir / "file").string();
  const std::string link = (dir / "link").string() + "/";
  EXPECT_EQ(resolved_working_directory_opt(request_with("", {dangling, file}, {link})), link);
  EXPECT_EQ(resolved_working_directory_opt(request_with("", {dangling, file})), std::nullopt);
  std::filesystem::remove_all(dir);
}

TEST(AbsoluteWorkingDirectory, JoinsRelativeTextsToTheCurrentDirectory) {
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(absolute_working_directory("/abs/dir"), "/abs/dir");
  EXPECT_EQ(absolute_working_directory("w"), (cwd == "/" ? "/w" : cwd + "/w"));
  EXPECT_EQ(absolute_working_directory("a/\xFF"), (cwd == "/" ? "" : cwd) + "/a/\xEF\xBF\xBD");
}

TEST(SystemFileQuery, ReportsLinksWithoutFollowingAndTargetsWhenFollowing) {
  const auto dir = std::filesystem::temp_directory_path() / ("seatbelt_fq_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "target");
  std::filesystem::create_directory_symlink(dir / "target", dir / "link");
  const seatbelt_common::file_query::SystemFileQuery files;
  const std::string link = (dir / "link").string();

  const auto self = files.status_no_follow(link);
  ASSERT_TRUE(self);
  EXPECT_TRUE(self->is_symlink);
  EXPECT_EQ(self->owner_uid, ::getuid());
  const auto followed = files.status(link);
  ASSERT_TRUE(followed);
  EXPECT_TRUE(followed->is_directory);
  EXPECT_EQ(files.read_link(link), (dir / "target").string());
  EXPECT_EQ(files.read_link((dir / "target").string()), std::nullopt);
  EXPECT_EQ(files.status(link + std::string(1, '\0') + "x"), std::nullopt);
  std::filesystem::remove_all(dir);
}

}  // namespace
