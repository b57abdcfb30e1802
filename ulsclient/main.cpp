// ulsclient: reads the analytics pipe of one application on standard input, keeps its
// events in the user's events file and uploads them.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "ulsclient/Client.h"

int main(int argc, char** argv) {
  // A parent that has gone makes a write to standard output fail, not end the client.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> args(argv + 1, argv + argc);
  return uls::runClient(args, std::cout);
}
