/*
 * Builds and reads the plist dictionaries that describe a notice, with one string per key. Two
 * builders take string keys for title, info and cancel button and store the localized text; the
 * third stores its texts exactly as given. The readers fetch the same keys back without
 * translating, so any localization has to happen while the dictionary is built.
 */
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"

#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {

// An empty key skips the lookup and comes back unchanged, so a caller can leave a text out by
// passing an empty string.
std::string localized(const PaneResources& resources, const std::string& key) {
  return key.empty() ? key : paneLocalizedString(resources, key.c_str()).toStdString();
}

void put(plist::Dictionary& d, const char* key, const std::string& value) { d.set(key, plist::Value(value)); }

}  // namespace

// The class name is stored untranslated, since it selects the notice and is not shown as text by
// this code. No image name or OK button title is set, so those two keys are absent from the
// result.
plist::Dictionary NotificationSettings::settingsWithClassTitleInfoCancelButtonTitle(const PaneResources& resources,
                                                                                    const std::string& className,
                                                                                    const std::string& title,
                                                                                    const std::string& info,
                                                                                    const std::string& cancel) {
  plist::Dictionary d;
  put(d, kNotificationClassKey, className);
  put(d, kNotificationTitleKey, localized(resources, title));
  put(d, kNotificationInfoKey, localized(resources, info));
  put(d, kNotificationCancelButtonTitleKey, localized(resources, cancel));
  return d;
}

plist::Dictionary NotificationSettings::settingsWithClassTitleInfoCancelButtonTitleImageName(
    const PaneResources& resources, const std::string& className, const std::string& title, const std::string& info,
    const std::string& cancel, const std::string& imageName) {
  plist::Dictionary d = settingsWithClassTitleInfoCancelButtonTitle(resources, className, title, info, cancel);
  // Added to the four entries made above, which gives five; the image name is an identifier and is
  // not localized.
  put(d, kNotificationIntroductionImageNameKey, imageName);
  return d;
}

// Takes finished texts, not string keys, which is why it needs no resources: a string key passed
// here would be stored as it stands. It is the one builder that sets the OK button title, for six
// entries in total.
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
