#include <iostream>
#include <string>
#include <vector>

#include "runner/driver.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return runner::run_main(args, runner::Console{std::cout, std::cerr}, runner::program_services());
}
