/*
 * Chooses and builds the device's page of the sheet in two steps that meet in a class name.
 * moreSettingsClassOf derives the name from the device page class, and makeMoreSettingsPage turns
 * a name into a page, asking the keyboard family first, then a fixed table, then falling back to
 * the plain device page. The caller therefore gets a page for whatever name it passes.
 */
#include "Mac/PreferencePane/MoreSettings/MoreSettingsPageFactory.h"

#include <functional>

#include "Mac/PreferencePane/KeyboardPages/KeyboardPageClass.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsKeyboardFamily.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsScrollingViewController.h"
#include "Mac/PreferencePane/MousePages/MousePageClass.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "MoreSettings";
constexpr const char* kDevicePageClass = "MoreSettingsDeviceViewController";

using Maker = std::function<std::shared_ptr<MoreSettingsControllerProtocol>(const ControllerClass&,
                                                                            MoreSettingsServices)>;
template <class Page>
Maker maker() {
  // Captures nothing, so one maker can serve many calls; the services are taken by value and moved
  // on into the new page.
  return [](const ControllerClass& pageClass, MoreSettingsServices services) {
    return std::make_shared<Page>(pageClass, std::move(services));
  };
}

struct PageRow {
  const char* className;
  Maker make;
};

const std::vector<PageRow>& pageTable() {
  // Built on the first call and kept for the program's life, so the row references handed to the
  // loop stay valid.
  static const std::vector<PageRow> table = {
      {kDevicePageClass, maker<MoreSettingsDeviceViewController>()},
      {"MoreSettingsKeyboardViewController", maker<MoreSettingsKeyboardViewController>()},
      {"MoreSettingsMouseScrollingViewController", maker<MoreSettingsMouseScrollingViewController>()},
      {"MoreSettingsTouchpadScrollingViewController", maker<MoreSettingsTouchpadScrollingViewController>()},
      {"X_B00C_MoreSettingsViewController", maker<X_B00C_MoreSettingsViewController>()},
      {"X_6B012_MoreSettingsViewController", maker<X_6B012_MoreSettingsViewController>()},
      {"X_2B030_MoreSettingsViewController", maker<X_2B030_MoreSettingsViewController>()},
  };
  return table;
}

}  // namespace

std::string moreSettingsClassOf(const ControllerClass& pageClass) {
  // A keyboard class without a name of its own (a null pointer here, an empty string for a mouse)
  // falls through to the default.
  if (auto* keyboard = dynamic_cast<const keyboardpages::KeyboardPageClass*>(&pageClass))
    if (keyboard->identity().moreSettingsClass) return keyboard->identity().moreSettingsClass;
  if (auto* mouse = dynamic_cast<const mousepages::MousePageClass*>(&pageClass))
    if (!mouse->moreSettingsClass().empty()) return mouse->moreSettingsClass();
  return kDevicePageClass;
}

std::shared_ptr<MoreSettingsControllerProtocol> makeMoreSettingsPage(const std::string& className,
                                                                     const ControllerClass& pageClass,
                                                                     MoreSettingsServices services) {
  if (const auto* member = MoreSettingsKeyboardFamilyViewController::memberNamed(className))
    return std::make_shared<MoreSettingsKeyboardFamilyViewController>(*member, pageClass, std::move(services));
  // Compares the text, since className is a std::string; the first matching row wins.
  for (const PageRow& row : pageTable())
    if (className == row.className) return row.make(pageClass, std::move(services));
  paneLog(kTag, 0, "ERROR: no More Settings page of class %s; the device page stands in", className.c_str());
  return std::make_shared<MoreSettingsDeviceViewController>(pageClass, std::move(services));
}

}  // namespace prefpane
