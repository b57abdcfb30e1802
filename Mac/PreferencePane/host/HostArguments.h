#pragma once
// The host's command line: the desktop entry starts it with the custom-URL callback as an
// argument ("%u"), the agent with launch arguments ("--loginView", "--openForModelId 1234",
// "--pluginInstall"). Custom URLs are taken out and handed to the pane as URL events; the
// rest, behind the program path, are the pane's launch arguments.

#include <string>
#include <vector>

namespace brivel {

struct HostArguments {
  std::vector<std::string> launchArguments;  // the program path first
  std::vector<std::string> urls;

  static constexpr const char* kURLScheme = "com.corvane.brivel";

  // `argv`: the program path and its arguments.
  static HostArguments split(const std::vector<std::string>& argv);
  static bool isCustomURL(const std::string& argument);
};

}  // namespace brivel
