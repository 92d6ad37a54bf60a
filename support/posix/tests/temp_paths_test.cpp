#include "support/posix/temp_paths.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using support::posix::temp_directory;
using support::posix::TempDir;
using support::posix::TempFile;

// Sets TMPDIR for one test and puts the old value back.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const char* value) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    if (value) {
      setenv("TMPDIR", value, 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  ~ScopedTmpdir() {
    if (saved_) {
      setenv("TMPDIR", saved_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }

 private:
  std::optional<std::string> saved_;
};

void touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(TempDirectory, IsTmpdirWhenSetAndNotEmpty) {
  {
    ScopedTmpdir tmpdir("/some/where");
    EXPECT_EQ(temp_directory(), "/some/where");
  }
  {
    ScopedTmpdir tmpdir("");
    EXPECT_EQ(temp_directory(), "/tmp");
  }
  {
    ScopedTmpdir tmpdir(nullptr);
    EXPECT_EQ(temp_directory(), "/tmp");
  }
}

TEST(TempDir, IsPrivateInTmpdirAndRemovedWithItsContents) {
  auto outer = TempDir::create("posix_test_");
  ASSERT_TRUE(outer) << outer.error();
  ScopedTmpdir tmpdir(outer->path().c_str());

  std::string inner_path;
  {
    auto inner = TempDir::create("inner_");
    ASSERT_TRUE(inner);
    inner_path = inner->path();
    EXPECT_EQ(fs::path(inner_path).parent_path(), fs::path(outer->path()));
    EXPECT_TRUE(fs::path(inner_path).filename().string().starts_with("inner_"));
    EXPECT_EQ(fs::status(inner_path).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::create_directories(inner_path + "/a/b");
    touch(inner_path + "/a/b/c");

    TempDir moved = std::move(*inner);
    EXPECT_EQ(inner->path(), "");
  }
  EXPECT_FALSE(fs::exists(inner_path));

  auto kept = TempDir::create("kept_");
  ASSERT_TRUE(kept);
  const std::string kept_path = kept->keep();
  kept->remove();
  EXPECT_TRUE(fs::is_directory(kept_path));
}

TEST(TempDir, CreateReportsTheErrno) {
  ScopedTmpdir tmpdir("/nonexistent/dir");
  auto created = TempDir::create("x_");
  ASSERT_FALSE(created);
  EXPECT_EQ(created.error(), ENOENT);
}

TEST(TempFile, IsRemovedUnlessKeptAndFollowsARename) {
  auto dir = TempDir::create("posix_test_");
  ASSERT_TRUE(dir);
  const std::string a = dir->path() + "/a";
  const std::string b = dir->path() + "/b";
  const std::string c = dir->path() + "/c";

  touch(a);
  { TempFile file(a); }
  EXPECT_FALSE(fs::exists(a));

  touch(a);
  {
    TempFile file(a);
    ASSERT_TRUE(file.rename_to(b));
    EXPECT_EQ(file.path(), b);
    auto failed = file.rename_to(dir->path() + "/missing/c");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), ENOENT);
    EXPECT_EQ(file.path(), b) << "a failed rename keeps the old name owned";
    EXPECT_TRUE(fs::exists(b));
  }
  EXPECT_FALSE(fs::exists(b));

  touch(c);
  {
    TempFile file(c);
    TempFile other;
    other = std::move(file);
    EXPECT_EQ(other.keep(), c);
  }
  EXPECT_TRUE(fs::exists(c));
}

}  // namespace
