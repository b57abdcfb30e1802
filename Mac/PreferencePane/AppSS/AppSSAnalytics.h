#pragma once
// The popup's usage events. WindowAppSSAnalytics records each through the analytics object it
// is made with (WindowAnalytics.h), which sends it for a user who opted in; the window holds one
// made with its own and hands it to the popup it makes.

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace corv {
class QBAnalytics;
}

namespace prefpane {

class AppSSAnalytics {
 public:
  virtual ~AppSSAnalytics() = default;
  virtual void applicationSpecificSettingsEnabled(bool enabled, std::uint32_t modelId, std::uint32_t extendedModelId) = 0;
  // Nothing for an empty name or no profile description.
  virtual void applicationProfileAdded(const std::string& name, const std::optional<plist::Dictionary>& profile,
                                       std::uint32_t modelId, std::uint32_t extendedModelId) = 0;
  // Nothing for an empty name.
  virtual void applicationProfileRemoved(const std::string& name, std::uint32_t modelId,
                                         std::uint32_t extendedModelId) = 0;
  virtual void addApplicationProfileButtonClicked() = 0;
};

class WindowAppSSAnalytics final : public AppSSAnalytics {
 public:
  // None: the events are logged and recorded nowhere. The object outlives this one.
  explicit WindowAppSSAnalytics(corv::QBAnalytics* analytics) : analytics_(analytics) {}
  void applicationSpecificSettingsEnabled(bool enabled, std::uint32_t modelId, std::uint32_t extendedModelId) override;
  void applicationProfileAdded(const std::string& name, const std::optional<plist::Dictionary>& profile,
                               std::uint32_t modelId, std::uint32_t extendedModelId) override;
  void applicationProfileRemoved(const std::string& name, std::uint32_t modelId, std::uint32_t extendedModelId) override;
  void addApplicationProfileButtonClicked() override;

 private:
  corv::QBAnalytics* analytics_;
};

}  // namespace prefpane
