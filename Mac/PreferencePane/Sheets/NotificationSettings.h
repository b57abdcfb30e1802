#pragma once
// Notices described by a settings dictionary: the notice's class by name, its title, text,
// cancel and OK titles and introduction image, all strings. Pages and editors describe the
// notice they want; the window builds it (the maker its modal queue is handed) and queues it.

#include <memory>
#include <string>

#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"
#include "Platform/plist/Value.h"

namespace prefpane {

class PaneResources;

class NotificationSettings {
 public:
  static constexpr const char* kNotificationClassKey = "notificationClass";
  static constexpr const char* kNotificationTitleKey = "notificationTitle";
  static constexpr const char* kNotificationInfoKey = "notificationInfo";
  static constexpr const char* kNotificationCancelButtonTitleKey = "notificationCancelButtonTitle";
  static constexpr const char* kNotificationIntroductionImageNameKey = "notificationIntroductionImageName";
  static constexpr const char* kNotificationOKButtonTitleKey = "notificationOKButtonTitle";

  // Title, text and cancel title are the texts of those keys in `resources` (the window's);
  // the image name is not looked up.
  static plist::Dictionary settingsWithClassTitleInfoCancelButtonTitle(const PaneResources& resources,
                                                                       const std::string& className,
                                                                       const std::string& title,
                                                                       const std::string& info,
                                                                       const std::string& cancelButtonTitle);
  static plist::Dictionary settingsWithClassTitleInfoCancelButtonTitleImageName(
      const PaneResources& resources, const std::string& className, const std::string& title,
      const std::string& info, const std::string& cancelButtonTitle, const std::string& imageName);
  // Every value as it is given, none localized.
  static plist::Dictionary settingsConfigWithClassTitleInfoCancelButtonTitleImageNameOkButtonTitle(
      const std::string& className, const std::string& title, const std::string& info,
      const std::string& cancelButtonTitle, const std::string& imageName, const std::string& okButtonTitle);

  static std::string notificationClass(const plist::Dictionary& settings);
  static std::string notificationTitle(const plist::Dictionary& settings);
  static std::string notificationInfo(const plist::Dictionary& settings);
  static std::string notificationCancelButtonTitle(const plist::Dictionary& settings);
  static std::string notificationIntroductionImageName(const plist::Dictionary& settings);
  static std::string notificationOKButtonTitle(const plist::Dictionary& settings);
};

// What a page or editor answers when the window asks for the notice of a reason.
class GenericModalNotificationProtocol {
 public:
  virtual ~GenericModalNotificationProtocol() = default;
  // None: there is no notice for that reason.
  virtual std::optional<plist::Dictionary> notificationDialogSettingsForReason(unsigned reason) = 0;
};

}  // namespace prefpane
