/*
 * Turns a settings dictionary into a notice ready to show. The class name in the dictionary is
 * looked up in a table, the row's maker builds the notice with the constructor that class offers,
 * and the dictionary's texts are then laid over what the constructor set. Which texts apply
 * depends on the notice's dynamic type, so one notice may pass through several of these steps.
 * Presenting the result is left to the caller.
 */
#include "Mac/PreferencePane/Notices/NoticeCatalogue.h"

#include <type_traits>

#include "Mac/PreferencePane/Notices/GenericModalNewSoftwareConfigNotificationViewController.h"
#include "Mac/PreferencePane/Notices/VelmoraSupportModalNotificationViewController.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"

namespace prefpane {

namespace {

// The notice classes a settings dictionary may name.
template <class Notice>
std::shared_ptr<ModalSheetViewController> make(const NoticeCatalogue::Surroundings& around) {
  QBUIDaemonInterface& link = around.link;
  const PaneResources& resources = around.resources;
  // The tests run from the longest argument list to the shortest and the first match wins, so a
  // class that could also be built from less still gets the fuller set. The last branch has no
  // test: VelmoraSupportModalNotificationViewController, which takes only the resources, ends
  // there, and a class that fits no branch stops the build.
  if constexpr (std::is_constructible_v<Notice, QBUIDaemonInterface&, const PaneResources&,
                                        const corv::ui::SystemLinks&, const std::filesystem::path&,
                                        runloop::RunLoop&, std::shared_ptr<const corv::ui::UIStrings>>)
    return std::make_shared<Notice>(link, resources, around.links, around.generalSettingsRoot, around.loop,
                                    around.controlTexts);
  else if constexpr (std::is_constructible_v<Notice, QBUIDaemonInterface&, const PaneResources&,
                                             const corv::ui::SystemLinks&>)
    return std::make_shared<Notice>(link, resources, around.links);
  else if constexpr (std::is_constructible_v<Notice, QBUIDaemonInterface&, const PaneResources&>)
    return std::make_shared<Notice>(link, resources);
  else
    return std::make_shared<Notice>(resources);
}
struct NoticeClass {
  const char* name;
  std::shared_ptr<ModalSheetViewController> (*make)(const NoticeCatalogue::Surroundings& around);
};
// Each row pairs a name with its own instantiation of the maker, so a new notice class needs a row
// here before a dictionary can name it.
constexpr NoticeClass kNoticeClasses[] = {
    {"GenericModalNotificationViewController", make<GenericModalNotificationViewController>},
    {"GenericModalNotificationWithTitleViewController", make<GenericModalNotificationWithTitleViewController>},
    {"VelmoraSupportModalNotificationViewController", make<VelmoraSupportModalNotificationViewController>},
    {"GenericModalNewSoftwareNotificationViewController", make<GenericModalNewSoftwareNotificationViewController>},
    {"GenericModalNewSoftwareConfigNotificationViewController",
     make<GenericModalNewSoftwareConfigNotificationViewController>},
};

}  // namespace

std::shared_ptr<ModalSheetViewController> NoticeCatalogue::modalNotificationDialog(const plist::Dictionary& settings,
                                                                                  const Surroundings& around) {
  const std::string name = NotificationSettings::notificationClass(settings);
  if (name.empty()) return nullptr;
  std::shared_ptr<ModalSheetViewController> notice;
  // The comparison is exact and case-sensitive. The loop runs on after a match, so the names must
  // stay distinct: with a repeated name both notices would be built and the later one kept.
  for (const NoticeClass& known : kNoticeClasses)
    if (name == known.name) notice = known.make(around);
  // Unlike a dictionary that names no class, which returns quietly above, an unknown name leaves a
  // trace in the log.
  if (!notice) {
    paneLog("NotificationSettings", 0, "-- no notice class named %s", name.c_str());
    return nullptr;
  }
  auto text = [&](const char* key) { return QString::fromStdString(settings.getString(key)); };
  if (auto* titled = dynamic_cast<GenericModalNotificationWithTitleViewController*>(notice.get());
      titled && settings.contains(NotificationSettings::kNotificationTitleKey))
    titled->setTitleText(text(NotificationSettings::kNotificationTitleKey));
  // Each text is set only when its key is present, which keeps the constructor's own wording
  // otherwise. A VelmoraSupportModalNotificationViewController made from a dictionary without an
  // OK title still reads CONFIGURE NOW.
  if (auto* generic = dynamic_cast<GenericModalNotificationViewController*>(notice.get())) {
    if (settings.contains(NotificationSettings::kNotificationInfoKey))
      generic->setNotificationText(text(NotificationSettings::kNotificationInfoKey));
    if (settings.contains(NotificationSettings::kNotificationCancelButtonTitleKey))
      generic->setCancelButtonTitle(text(NotificationSettings::kNotificationCancelButtonTitleKey));
    if (settings.contains(NotificationSettings::kNotificationOKButtonTitleKey))
      generic->setOkButtonTitle(text(NotificationSettings::kNotificationOKButtonTitleKey));
  }
  // No presence check here or for the configured title below: these setters are called even when
  // the dictionary lacks the key.
  if (auto* news = dynamic_cast<GenericModalNewSoftwareNotificationViewController*>(notice.get()))
    news->setIntroductionImageName(text(NotificationSettings::kNotificationIntroductionImageNameKey));
  if (auto* configured = dynamic_cast<GenericModalNewSoftwareConfigNotificationViewController*>(notice.get()))
    configured->setConfiguredOkButtonTitle(text(NotificationSettings::kNotificationOKButtonTitleKey));
  return notice;
}

}  // namespace prefpane
