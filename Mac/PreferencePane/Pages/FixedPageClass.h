#pragma once
// A page class described by data: the ids and device types it accepts, its priority, its
// creation properties, and the page type it makes. Page sources define one each.

#include <functional>
#include <initializer_list>
#include <set>
#include <string>

#include "Mac/PreferencePane/Pages/ControllerClass.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"

namespace prefpane {

class FixedPageClass final : public ControllerClass {
 public:
  using Maker = std::function<std::unique_ptr<DeviceViewController>(const std::string& nib, std::uint32_t modelId,
                                                                     std::shared_ptr<PrefDeviceModel> model,
                                                                     const ControllerClass&, const EditorServices&)>;
  struct Description {
    const char* name;
    std::set<std::uint32_t> pids;
    std::set<std::int32_t> types;  // empty: every device type
    std::int64_t priority = 1;
    plist::Dictionary properties;
    Maker make;
  };

  explicit FixedPageClass(Description description) : d_(std::move(description)) {}

  const char* name() const override { return d_.name; }
  bool supportsPid(std::uint32_t pid) const override { return d_.pids.count(pid) > 0; }
  bool supportsType(std::int32_t type) const override { return d_.types.empty() || d_.types.count(type) > 0; }
  std::int64_t matchingPriority() const override { return d_.priority; }
  const plist::Dictionary& deviceControllerCreationProperties() const override { return d_.properties; }
  std::unique_ptr<DeviceViewController> initWithNibNameModelIdModel(const std::string& nib, std::uint32_t modelId,
                                                                    std::shared_ptr<PrefDeviceModel> model,
                                                                    const EditorServices& services) const override {
    if (d_.make) return d_.make(nib, modelId, std::move(model), *this, services);
    return std::make_unique<DeviceViewController>(nib, modelId, std::move(model), *this, services);
  }

 private:
  Description d_;
};

}  // namespace prefpane
