/*
 * Starts an application from its desktop entry in one of two ways. Without extra arguments the
 * entry file goes to gio; with them the entry's own command line is extended and handed to setsid.
 * Both end in runToEnd, which waits for the launcher, so the result tells how gio or setsid ended
 * and not how the application fared.
 */
#include "Mac/Common/OtherAdditions/NSWorkspace+LaunchArgs.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Mac/Common/FoundationAdditions/PathAdditions.h"
#include "Mac/Common/OtherAdditions/Task.h"
#include "Mac/Common/OtherAdditions/Trace.h"

namespace LaunchArgs {

namespace {

// The program as execvp would find it: a path as it is, a bare name on $PATH.
std::optional<std::string> resolveProgram(const std::string& program) {
  // A name with a slash is not searched for, just checked for execute permission.
  if (program.find('/') != std::string::npos)
    return access(program.c_str(), X_OK) == 0 ? std::optional<std::string>(program) : std::nullopt;
  const char* path = std::getenv("PATH");
  // The folders are tried in order and the first match wins; the fixed list serves when PATH is
  // unset.
  for (const auto& folder : corv::split(path ? path : "/usr/local/bin:/usr/bin:/bin", ":")) {
    const std::string candidate = (std::filesystem::path(folder) / program).string();
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

bool runToEnd(const std::string& launcher, std::vector<std::string> arguments) {
  corv::Task task(launcher, std::move(arguments));
  std::string error;
  // A launcher that cannot be started is told apart in the trace from one that ends with a
  // non-zero status; the caller gets false for both.
  if (!task.launch(&error)) {
    corv::trace("Untagged", 1, "launchApplicationWithBundleID: %s", error.c_str());
    return false;
  }
  const int status = task.waitUntilExit();
  if (status != 0) corv::trace("Untagged", 1, "launchApplicationWithBundleID: %s ended with status %d", launcher.c_str(), status);
  return status == 0;
}

}  // namespace

bool launchApplicationWithBundleIDLaunchArgs(const std::string& bundleId,
                                             const std::optional<std::vector<std::string>>& launchArgs,
                                             const corv::ApplicationLaunchTools& tools) {
  if (bundleId.empty()) return false;
  auto entry = corv::DesktopEntry::find(bundleId + ".desktop", tools.directories);
  if (!entry) {
    corv::trace("Untagged", 1, "launchApplicationWithBundleID: no application with the id %s", bundleId.c_str());
    return false;
  }
  // An empty list counts as no arguments.
  if (!launchArgs || launchArgs->empty()) return runToEnd(tools.gio, {"launch", entry->file().string()});

  auto command = entry->commandLine(corv::messagesLocaleName());
  if (!command) {
    corv::trace("Untagged", 1, "launchApplicationWithBundleID: %s has no usable Exec line", entry->file().c_str());
    return false;
  }
  // setsid -f reports only that it forked, so the program is checked first.
  auto program = resolveProgram(command->front());
  if (!program) {
    corv::trace("Untagged", 1, "launchApplicationWithBundleID: cannot run %s", command->front().c_str());
    return false;
  }
  // The resolved path is passed on, so setsid runs the file that was checked. With the command
  // "viewer --new" and the argument "a.txt" this becomes: setsid -f /usr/bin/viewer --new a.txt.
  // The command's first element is skipped below because the resolved path replaces it.
  std::vector<std::string> arguments{"-f", *program};
  arguments.insert(arguments.end(), command->begin() + 1, command->end());
  arguments.insert(arguments.end(), launchArgs->begin(), launchArgs->end());
  return runToEnd(tools.setsid, std::move(arguments));
}

bool launchApplicationWithBundleID(const std::string& bundleId, const corv::ApplicationLaunchTools& tools) {
  return launchApplicationWithBundleIDLaunchArgs(bundleId, std::nullopt, tools);
}

}  // namespace LaunchArgs
