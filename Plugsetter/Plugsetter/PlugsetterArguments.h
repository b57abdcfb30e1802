#pragma once
// The plug-in installer's command line. Every argument is matched as a whole, anywhere
// in the list: a mode switch ("--install" over "--uninstall" over "--upgradecheck"),
// "--notificationName" and "--modelId" with the argument after them (the first
// occurrence counts, and only when an argument follows it), and the plug-in identifiers.
// "--table" and "--root" (tests) replace the shipped table and the root "/".

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plugsetter {

inline constexpr const char* kPhotoshopId = "b230b36c-c624-40e3-a120-5486fdf4df0e";
inline constexpr const char* kIllustratorId = "74350dfc-af50-4c6d-a794-713241725690";
inline constexpr const char* kInDesignId = "847b44c9-a9c5-45f7-927a-a6e1960ad317";
inline constexpr const char* kPremiereProId = "5a41d08c-ea91-4958-8543-8721072c6924";
inline constexpr const char* kLightroomId = "e9710460-cf66-49a2-80ed-5ee8a1b267e5";

inline constexpr const char* kDefaultNotificationName = "com.corvane.manager.brivel.plugin_install_notification";

enum class PlugsetterMode { None, Install, Uninstall, UpgradeCheck };

struct PlugsetterArguments {
  PlugsetterMode mode = PlugsetterMode::None;
  std::string notificationName = kDefaultNotificationName;
  uint32_t modelId = 0;
  std::set<std::string> plugIns;  // the known identifiers among the arguments
  std::optional<std::string> table;
  std::optional<std::string> root;

  bool has(const char* plugIn) const { return plugIns.count(plugIn) != 0; }

  // `arguments` without the program's name.
  static PlugsetterArguments parse(const std::vector<std::string>& arguments);
};

// A model id in hexadecimal with an optional "0x": the leading hexadecimal digits count;
// 0 when there are none or they do not fit in 32 bits.
uint32_t parseModelId(const std::string& text);

}  // namespace plugsetter
