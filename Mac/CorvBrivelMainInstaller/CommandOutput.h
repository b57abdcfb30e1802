#pragma once
// Runs a program (argv[0] an absolute path, never a shell), waits for it and collects
// what it wrote on standard output.

#include <string>
#include <vector>

namespace setup {

struct CommandOutput {
  int status = -1;  // -1 when the program could not start
  std::string output;
};

CommandOutput runAndRead(const std::vector<std::string>& argv);

}  // namespace setup
