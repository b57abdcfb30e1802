// A stand-in for the upload client in tests: appends every line of its standard input to
// the file named by CORV_TEST_CHILD_LOG (after a first line "started <pid>"), and ends at
// the end of its input or after ".EOF" or ".OFF".

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

int main() {
  const char* path = std::getenv("CORV_TEST_CHILD_LOG");
  int log = path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
  auto record = [log](const std::string& line) {
    std::string text = line + "\n";
    if (log >= 0 && ::write(log, text.data(), text.size()) < 0) std::exit(2);
  };
  record("started " + std::to_string(::getpid()));
  for (std::string line; std::getline(std::cin, line);) {
    record(line);
    std::cout << "answer\n" << std::flush;  // output the engine must drain
    if (line.rfind(".EOF", 0) == 0 || line.rfind(".OFF", 0) == 0) break;
  }
  return 0;
}
