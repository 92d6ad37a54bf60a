#include "test_support/tmpdir_test.hpp"

#include <cstdlib>

namespace test_support {

void TmpdirTest::SetUp() {
  auto root = support::posix::TempDir::create("tmpdir_test_");
  ASSERT_TRUE(root) << "cannot create a directory in " << support::posix::temp_directory();
  root_dir_ = std::move(*root);
  root_ = root_dir_.path();
  tmp_ = root_ / "tmp";
  out_ = root_ / "out";
  std::filesystem::create_directories(tmp_);
  std::filesystem::create_directories(out_);
  if (const char* old = std::getenv("TMPDIR")) saved_tmpdir_ = old;
  setenv("TMPDIR", tmp_.c_str(), 1);
}

void TmpdirTest::TearDown() {
  if (saved_tmpdir_) {
    setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  root_dir_.remove();
}

}  // namespace test_support
