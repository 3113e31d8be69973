// pawparade-sim: the headless runner (docs/headless-runner.md).

#include <iostream>

#include "app/sim/runner.hpp"

// Passes the arguments after the program name to the runner; a mistake prints the usage to stderr
// and returns 2, --help returns 0.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = sim::parseArguments(args, error);
  if (!options) {
    std::cerr << "pawparade-sim: " << error << "\n" << sim::usage();
    return 2;
  }
  if (options->help) {
    std::cout << sim::usage();
    return 0;
  }
  return sim::run(*options);
}
