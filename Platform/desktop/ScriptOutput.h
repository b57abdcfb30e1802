#pragma once
// Runs a shell script with /bin/sh (started by posix_spawn with an argument list, never
// through a command line) and waits for it: its standard output, or none when it could not
// be started.

#include <filesystem>
#include <optional>
#include <string>

namespace desktop {

std::optional<std::string> runShellScript(const std::filesystem::path& script);

}  // namespace desktop
