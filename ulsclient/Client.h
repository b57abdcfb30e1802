#pragma once
// The client's start-up, command line, reading loop and end.
//
// Command line: ulsclient [switches] [input file]. A switch is "-" followed by any one
// character and its name: "debugout <path>", "set <IDLESHUTDOWN|NOIDLESHUTDOWN>",
// "noupload", "version", "header". Exit status 0 at the end of input, ".EOF", ".OFF", a
// failed input, and after "version" and "header"; 1 after an idle shutdown.

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "ulsclient/ClientParts.h"
#include "ulsclient/LineReader.h"

namespace uls {

struct CommandLine {
  std::optional<std::string> debugOut;
  std::optional<bool> idleShutdown;
  bool noUpload = false;
  bool version = false;  // print and exit (the first of version/header given wins)
  bool header = false;
  std::optional<std::string> inputFile;
};

CommandLine parseCommandLine(const std::vector<std::string>& args);

// How reading ended.
struct ReadEnd {
  int level = 1;             // the final flush level: 1, or 2 after ".OFF"
  bool idleShutdown = false;
};

// The reading loop. With `wait` set (standard input) each pass without a buffered line
// first waits at most 20 seconds for input through the wait seam, counting empty waits
// for the idle shutdown; a file is read without waiting.
// Over the client's parts; campaign requests go to the host of its settings.
ReadEnd readLines(LineReader& in, bool wait, const ClientParts& client);

// The whole client over its parts: start-up, reading (the background thread beside it),
// end, its requests to the host of its settings. Answers the exit status.
int runClient(const std::vector<std::string>& args, std::ostream& out, const ClientParts& client);

}  // namespace uls
