#pragma once
// The texts of plug-in tasks, in their least form: a plug-in task's name is the plug-in's
// GUID, a colon and the task's text, and that text is what the window shows for it. Names
// without a colon, or with nothing after it, are not plug-in tasks and get no text.

#include <cstdint>
#include <map>
#include <string>

namespace prefpane {

class PluginLocalizedStringReader {
 public:
  static PluginLocalizedStringReader& instance();

  // Task id -> plug-in task name, to plug-in task name -> text.
  std::map<std::string, std::string> readLocalizedTextsFromTaskMappings(
      const std::map<std::int64_t, std::string>& taskMappings) const;
};

}  // namespace prefpane
