#pragma once
// Runs a shell script with /bin/sh (started by posix_spawn with an argument list, never
// through a command line, standard input from /dev/null) and waits for it.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct ScriptResult {
  std::string output;  // its standard output
  int exitStatus = 0;  // the exit status; 128 + the signal's number when a signal ended it
};

// The script's standard output, or none when it could not be started.
std::optional<std::string> runShellScript(const std::filesystem::path& script);
// The same with arguments after the script's path, each passed as it is; the output and
// the exit status, or none when it could not be started.
std::optional<ScriptResult> runShellScript(const std::filesystem::path& script, const std::vector<std::string>& arguments);

}  // namespace desktop
