#pragma once
// The window's application-specific settings popup as the window itself uses it: which
// devices have application profiles, the name of the profile being edited, the profile
// context of analytics events and the answers of the delete confirmation. The popup's
// own view and profile list come with the popup; until then a page installs none.

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

namespace prefpane {

class AppSSPopupController {
 public:
  virtual ~AppSSPopupController() = default;

  // The devices whose pages offer application profiles.
  static bool isSupportedForDeviceId(std::uint32_t productId);

  // The profile being edited; none while application-specific settings are off.
  virtual std::optional<std::string> userFriendlyNameOfProfileCurrentlyBeingEdited() const = 0;
  virtual std::optional<plist::Dictionary> applicationProfileDictionaryForAnalytics() const = 0;
  virtual void applicationProfileRemovalWasConfirmed() = 0;
  virtual void applicationProfileRemovalWasCanceled() = 0;
  // Edits the profile of that application path (empty: all applications): the button
  // shows it and the page reads its settings again.
  virtual void selectProfile(const std::string& profilePath) = 0;
  // Works the application list out again and sets or clears the button's badge.
  virtual void updateBadge() {}
};

}  // namespace prefpane
