#pragma once
// The registry of page classes by product id. The pane's runtime owns the window's registry
// and registers the pages in an explicit list into it (the shell's registerPageControllers,
// PrefsPanePages.h) before handing it to the window; look-ups
// walk the registrations in that order: by product id the first class whose supportsPid:
// says yes, by product id and device type the candidate of the lowest matching priority
// (the first met on a tie).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/PreferencePane/Pages/ControllerClass.h"

namespace prefpane {

class ControllerClassesFactory final : public DevicePictureSource {
 public:
  // Stores `pageClass` under `pid`: a later registration of an id replaces the earlier one
  // (in its place in the order). The registry does not own the class.
  void registerViewControllerForPid(const ControllerClass& pageClass, std::uint32_t pid);

  const ControllerClass* classForPid(std::uint32_t pid) const;
  const ControllerClass* classForPidWithDeviceType(std::uint32_t pid, std::int32_t deviceType) const;
  bool isSupportedPidWithDeviceType(std::uint32_t pid, std::int32_t deviceType) const;
  // The page of the class found, made with the window's `services`; null without a class.
  std::unique_ptr<DeviceViewController> createControllerFromPidWithDeviceTypeWithDeviceModel(
      std::uint32_t pid, std::int32_t deviceType, std::shared_ptr<PrefDeviceModel> model,
      const EditorServices& services) const;
  std::optional<plist::Value> resourceWithKeyForPidForExtendedModelIdWithDeviceType(const std::string& key,
                                                                                    std::uint32_t pid,
                                                                                    std::uint32_t extendedModelId,
                                                                                    std::int32_t deviceType) const override;
  std::optional<plist::Value> resourceWithKeyForPidForExtendedModelId(const std::string& key, std::uint32_t pid,
                                                                      std::uint32_t extendedModelId) const override;
  // The id `pageClass` was first registered under, or 0.
  std::uint32_t productIdFromClass(const ControllerClass& pageClass) const;

  void removeAllForTesting() { entries_.clear(); }

 private:
  struct Entry {
    std::uint32_t pid;
    const ControllerClass* pageClass;
  };
  static std::optional<plist::Value> variant(const ControllerClass* pageClass, const std::string& key,
                                             std::uint32_t extendedModelId);
  std::vector<Entry> entries_;
};

}  // namespace prefpane
