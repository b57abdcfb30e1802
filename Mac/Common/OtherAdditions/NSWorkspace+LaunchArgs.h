#pragma once
// Starting an installed application by its bundle identifier, which on Linux is its
// desktop file id. Without arguments the desktop's own launcher ("gio launch") starts
// the entry, as the file manager would; with arguments the entry's command line gets
// them appended and runs detached in a session of its own ("setsid -f"). Both through
// posix_spawn with an argument vector, never a shell.

#include <optional>
#include <string>
#include <vector>

#include "Platform/desktop/DesktopEntry.h"

namespace corv {

struct ApplicationLaunchTools {
  std::string gio = "/usr/bin/gio";
  std::string setsid = "/usr/bin/setsid";
  DesktopEntryDirectories directories = DesktopEntryDirectories::fromEnvironment();
};

}  // namespace corv

namespace LaunchArgs {

// Blocks until the launcher has ended; YES when it ended with status 0. NO at once for
// an empty identifier, an identifier without an application entry, or an entry whose
// program cannot be found.
bool launchApplicationWithBundleIDLaunchArgs(const std::string& bundleId,
                                             const std::optional<std::vector<std::string>>& launchArgs,
                                             const corv::ApplicationLaunchTools& tools = {});
bool launchApplicationWithBundleID(const std::string& bundleId, const corv::ApplicationLaunchTools& tools = {});

}  // namespace LaunchArgs
