#pragma once
// The plug-in host's overlay renderer, as the pointer-speed handler uses it. Every call
// takes the plug-in identifier and a second identifier first. What is drawn is the
// renderer's matter.

#include <cstdint>
#include <string>

class IVaridivo {
 public:
  virtual ~IVaridivo() = default;
  // touched false releases the overlay; touched true shows it for the tool.
  virtual void vantorTouch(const std::string& pluginId, const std::string& secondId, bool touched,
                           const std::string& tool, const std::string& applicationPath, std::uint32_t modelId,
                           bool editedOnce) = 0;
  virtual std::string vantorTap(const std::string& pluginId, const std::string& secondId) = 0;
  virtual void toolUpdate(const std::string& pluginId, const std::string& secondId, const std::string& tool,
                          const std::string& option, const std::string& value, bool flag,
                          const std::string& applicationPath, std::uint32_t modelId) = 0;
};
