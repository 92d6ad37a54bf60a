#include <string>
#include <vector>

#include "runner/driver.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const runner::Console console{support::posix::standard_output(), support::posix::standard_error()};
  return runner::run_main(args, console, runner::program_services());
}
