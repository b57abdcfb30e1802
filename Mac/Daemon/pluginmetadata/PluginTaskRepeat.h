#pragma once
// The repeat the plug-in of an application declares for one of its tasks while the
// control or gesture running it is held: the first repeat after `delayMilliseconds`, the
// next ones every `repeatMilliseconds` ("delay" and "repeat" of the task in the plug-in's
// "tools.json" for the device model). Asked by the buttons and the custom gesture.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QBPluginHost;

struct PluginTaskRepeat {
  std::int32_t delayMilliseconds = 0;
  std::int32_t repeatMilliseconds = 0;

  // As `host` (the device object's plug-in host) answers. None when no application is
  // given, no plug-in serves it (then `noPlugin` is told the path) or the plug-in's task
  // does not repeat.
  static std::optional<PluginTaskRepeat> forApplicationTask(
      QBPluginHost& host, std::uint32_t modelId, const std::string& applicationPath, std::int32_t taskId,
      const std::function<void(const std::string& applicationPath)>& noPlugin = {});
};
