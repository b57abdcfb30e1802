#include "Mac/PreferencePane/Sheets/NotificationSettings.h"

#include "Mac/PreferencePane/Notices/VelmoraSupportModalNotificationViewController.h"
#include "Mac/PreferencePane/PaneLog.h"
#include "Mac/PreferencePane/PaneStrings.h"
#include "Mac/PreferencePane/Notices/GenericModalNewSoftwareConfigNotificationViewController.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"

namespace prefpane {

namespace {

// The notice classes a settings dictionary may name.
struct NoticeClass {
  const char* name;
  std::shared_ptr<ModalSheetViewController> (*make)();
};
constexpr NoticeClass kNoticeClasses[] = {
    {"GenericModalNotificationViewController",
     []() -> std::shared_ptr<ModalSheetViewController> { return std::make_shared<GenericModalNotificationViewController>(); }},
    {"GenericModalNotificationWithTitleViewController",
     []() -> std::shared_ptr<ModalSheetViewController> {
       return std::make_shared<GenericModalNotificationWithTitleViewController>();
     }},
    {"VelmoraSupportModalNotificationViewController",
     []() -> std::shared_ptr<ModalSheetViewController> {
       return std::make_shared<VelmoraSupportModalNotificationViewController>();
       }},
    {"GenericModalNewSoftwareNotificationViewController",
     []() -> std::shared_ptr<ModalSheetViewController> {
       return std::make_shared<GenericModalNewSoftwareNotificationViewController>();
     }},
    {"GenericModalNewSoftwareConfigNotificationViewController",
     []() -> std::shared_ptr<ModalSheetViewController> {
       return std::make_shared<GenericModalNewSoftwareConfigNotificationViewController>();
     }},
};

std::string localized(const std::string& key) {
  return key.empty() ? key : paneLocalizedString(key.c_str()).toStdString();
}

void put(plist::Dictionary& d, const char* key, const std::string& value) { d.set(key, plist::Value(value)); }

}  // namespace

plist::Dictionary NotificationSettings::settingsWithClassTitleInfoCancelButtonTitle(const std::string& className,
                                                                                    const std::string& title,
                                                                                    const std::string& info,
                                                                                    const std::string& cancel) {
  plist::Dictionary d;
  put(d, kNotificationClassKey, className);
  put(d, kNotificationTitleKey, localized(title));
  put(d, kNotificationInfoKey, localized(info));
  put(d, kNotificationCancelButtonTitleKey, localized(cancel));
  return d;
}

plist::Dictionary NotificationSettings::settingsWithClassTitleInfoCancelButtonTitleImageName(
    const std::string& className, const std::string& title, const std::string& info, const std::string& cancel,
    const std::string& imageName) {
  plist::Dictionary d = settingsWithClassTitleInfoCancelButtonTitle(className, title, info, cancel);
  put(d, kNotificationIntroductionImageNameKey, imageName);
  return d;
}

plist::Dictionary NotificationSettings::settingsConfigWithClassTitleInfoCancelButtonTitleImageNameOkButtonTitle(
    const std::string& className, const std::string& title, const std::string& info, const std::string& cancel,
    const std::string& imageName, const std::string& okButtonTitle) {
  plist::Dictionary d;
  put(d, kNotificationClassKey, className);
  put(d, kNotificationTitleKey, title);
  put(d, kNotificationInfoKey, info);
  put(d, kNotificationCancelButtonTitleKey, cancel);
  put(d, kNotificationIntroductionImageNameKey, imageName);
  put(d, kNotificationOKButtonTitleKey, okButtonTitle);
  return d;
}

std::shared_ptr<ModalSheetViewController> NotificationSettings::modalNotificationDialog(
    const plist::Dictionary& settings) {
  const std::string name = notificationClass(settings);
  if (name.empty()) return nullptr;
  std::shared_ptr<ModalSheetViewController> notice;
  for (const NoticeClass& known : kNoticeClasses)
    if (name == known.name) notice = known.make();
  if (!notice) {
    paneLog("NotificationSettings", 0, "-- no notice class named %s", name.c_str());
    return nullptr;
  }
  auto text = [&](const char* key) { return QString::fromStdString(settings.getString(key)); };
  if (auto* titled = dynamic_cast<GenericModalNotificationWithTitleViewController*>(notice.get());
      titled && settings.contains(kNotificationTitleKey))
    titled->setTitleText(text(kNotificationTitleKey));
  if (auto* generic = dynamic_cast<GenericModalNotificationViewController*>(notice.get())) {
    if (settings.contains(kNotificationInfoKey)) generic->setNotificationText(text(kNotificationInfoKey));
    if (settings.contains(kNotificationCancelButtonTitleKey))
      generic->setCancelButtonTitle(text(kNotificationCancelButtonTitleKey));
    if (settings.contains(kNotificationOKButtonTitleKey)) generic->setOkButtonTitle(text(kNotificationOKButtonTitleKey));
  }
  if (auto* news = dynamic_cast<GenericModalNewSoftwareNotificationViewController*>(notice.get()))
    news->setIntroductionImageName(text(kNotificationIntroductionImageNameKey));
  if (auto* configured = dynamic_cast<GenericModalNewSoftwareConfigNotificationViewController*>(notice.get()))
    configured->setConfiguredOkButtonTitle(text(kNotificationOKButtonTitleKey));
  return notice;
}

std::string NotificationSettings::notificationClass(const plist::Dictionary& s) { return s.getString(kNotificationClassKey); }
std::string NotificationSettings::notificationTitle(const plist::Dictionary& s) { return s.getString(kNotificationTitleKey); }
std::string NotificationSettings::notificationInfo(const plist::Dictionary& s) { return s.getString(kNotificationInfoKey); }
std::string NotificationSettings::notificationCancelButtonTitle(const plist::Dictionary& s) {
  return s.getString(kNotificationCancelButtonTitleKey);
}
std::string NotificationSettings::notificationIntroductionImageName(const plist::Dictionary& s) {
  return s.getString(kNotificationIntroductionImageNameKey);
}
std::string NotificationSettings::notificationOKButtonTitle(const plist::Dictionary& s) {
  return s.getString(kNotificationOKButtonTitleKey);
}

}  // namespace prefpane
