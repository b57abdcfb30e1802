#pragma once
// What the overlay renderer asks of the host: which options of a tool the user offers, for
// the application given, in the agent's order.

#include <string>
#include <utility>
#include <vector>

class IVaridivoCallback {
 public:
  // Option name and whether it is enabled.
  using ToolOptionEnabled = std::pair<std::string, bool>;

  virtual ~IVaridivoCallback() = default;
  virtual std::vector<ToolOptionEnabled> ToolOptionsEnabledArray(const std::string& firstText,
                                                                 const std::string& applicationPath,
                                                                 const std::string& toolName) = 0;
};
