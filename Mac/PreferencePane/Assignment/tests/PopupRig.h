#pragma once
// A page of the tests' own for the assignment popup: it holds the settings the popup
// changes, counts the popup's reports, closes it when asked, and lays it out in a page
// view. The lists come from a folder the test writes, as the window's resources; the
// agent's defaults from a table.

#include <QWidget>

#include <filesystem>
#include <map>
#include <memory>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/tests/SteppedAnimationDriver.h"
#include "Mac/PreferencePane/Assignment/Popup/AssignmentPopupViewController.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PrefDeviceModel.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/plist/File.h"

#include <gtest/gtest.h>

namespace prefpane::testing {

class PopupPage : public AssignmentPopupDelegate {
 public:
  plist::Dictionary& preferences() override { return settings; }
  void settingsUpdated() override { ++updates; }
  void settingsUpdatedWithContext(std::int32_t) override { ++updates; }
  void requestPopupClose(std::int32_t reason) override { closeReasons.push_back(reason); }
  const std::optional<plist::Dictionary>& notificationSettings() const override { return notices; }
  void setNotificationSettings(std::optional<plist::Dictionary> s) override { notices = std::move(s); }

  plist::Dictionary settings;
  int updates = 0;
  std::vector<std::int32_t> closeReasons;
  std::optional<plist::Dictionary> notices;
};

class PopupRig {
 public:
  PopupRig() : PopupRig(nullptr) {}
  // A rig whose popup's capture fields grab with `grabs` (else the window's own grabs).
  explicit PopupRig(KeyboardGrabMaker& grabs) : PopupRig(&grabs) {}
  explicit PopupRig(KeyboardGrabMaker* grabs)
      : resources_(folder.path(), std::nullopt, corv::BrandDomains{}),
        services{noAgent.link, grabs ? *grabs : noAgent.keyboardGrabs, noAgent.pluginTexts, resources_, nullptr,
                 noAgent.optionEditors, noAgent.recorded.links, noAgent.packedLayouts, noAgent.loop} {
    std::filesystem::create_directories(folder / "Assignments");
    page.resize(900, 700);
  }
  ~PopupRig() { popup.reset(); }
  // Runs the popup's deferred steps and animations to their end.
  void settle() { driver.settle(); }
  void writeList(const std::string& name, const plist::Dictionary& list) {
    ASSERT_TRUE(plist::writePropertyListFile(folder / "Assignments" / (name + ".plist"), list).ok());
  }
  // The control's entry in the settings.
  plist::Dictionary& control(const std::string& key = "0x53") {
    plist::Value& controls = delegate.settings["controlIDPreferences"];
    if (!controls.isDict()) controls = plist::Dictionary();
    plist::Value& entry = (*controls.asDict())[key];
    if (!entry.isDict()) entry = plist::Dictionary();
    return *entry.asDict();
  }
  assignment::AssignmentPopupViewController& open(std::int32_t deviceType = 3, std::int32_t controlId = 0x53,
                                                  bool forceListOpen = false) {
    auto model = std::make_shared<PrefDeviceModel>();
    model->modelId = 0x6B015;
    model->deviceType = deviceType;
    popup = std::make_unique<assignment::AssignmentPopupViewController>(
        "AssignmentPopupView", model, controlId, forceListOpen, TaskIdMappings::defaultsForDeviceType(deviceType),
        services);
    popup->setDelegate(&delegate);
    popup->setDefaultData([this](std::int32_t task) -> std::optional<plist::Dictionary> {
      ++defaultAsks[task];
      const auto it = defaults.find(task);
      return it == defaults.end() ? std::nullopt : std::optional<plist::Dictionary>(it->second);
    });
    popup->view()->setParent(&page);
    return *popup;
  }

  corv::testing::TempDir folder;
  NoAgentLink noAgent;  // the agent's defaults come from the table

 private:
  PaneResources resources_;

 public:
  const EditorServices services;  // what the popup is made with
  SteppedAnimationDriver driver;
  PopupPage delegate;
  QWidget page;
  std::map<std::int32_t, plist::Dictionary> defaults{
      {73, plist::Dictionary{{"keystroke", 0}, {"modifiers", plist::Array{}}, {"name", "keystroke"}}}};
  std::map<std::int32_t, int> defaultAsks;
  std::unique_ptr<assignment::AssignmentPopupViewController> popup;
};

}  // namespace prefpane::testing
