#pragma once

// Shared by the launch tests: a private TMPDIR per test (so leftover
// temporary files and proxy directories show), an output directory for the
// commands to write into, and requests built directly.

#include <string>

#include "kost_common/execution_request.hpp"
#include "test_support/child_processes.hpp"
#include "test_support/files.hpp"
#include "test_support/tmpdir_test.hpp"

namespace launch_test {

namespace fs = std::filesystem;
using test_support::children_named;
using test_support::entries;
using test_support::group_gone;
using test_support::lines_of;
using test_support::read_file;

class LaunchFixture : public test_support::TmpdirTest {
 protected:
  kost_common::models::ExecutionRequest request(const std::string& script) const {
    kost_common::models::ExecutionRequest r;
    r.script = script;
    r.working_directory = out_.string();
    return r;
  }
};

}  // namespace launch_test
