#pragma once
// A window and its shown page as the assignment room sees them, for the room's tests: the
// page records the master speeds it is told, the window answers the page, its Fn editing
// mode, its notifications, loop and notice queue (queueing every notice, as a window in its
// short start-up height does), and begins to go when the test closes it. What the room
// does not ask of a test window (its devices and pages) answers none and does nothing.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Mac/Common/tests/TempDir.h"
#include "Mac/PreferencePane/Assignment/AssignmentPage.h"
#include "Mac/PreferencePane/Assignment/AssignmentWindow.h"
#include "Mac/PreferencePane/Notices/NoticeCatalogue.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"
#include "Mac/PreferencePane/tests/NoAgentLink.h"
#include "Platform/runloop/ManualRunLoop.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane::testing {

class FakeAssignmentPage final : public AssignmentPage {
 public:
  std::uint32_t modelId() const override { return pid; }
  std::uint32_t extendedModelId() const override { return extendedPid; }
  const std::string& configuredProfilePath() const override { return profilePath; }
  const std::string& configuredSettingsGroup() const override { return settingsGroup; }
  void masterTrackingSpeedChangeNotification(const plist::Dictionary& userInfo) override {
    masterSpeeds.push_back(userInfo);
  }

  std::uint32_t pid = 0x4082;
  std::uint32_t extendedPid = 0;
  std::string profilePath;
  std::string settingsGroup;
  std::vector<plist::Dictionary> masterSpeeds;
};

class FakeAssignmentWindow final : public AssignmentWindow {
 public:
  explicit FakeAssignmentWindow(runloop::RunLoop* windowLoop = nullptr)
      : windowLoop_(windowLoop),
        queue_(ModalNotificationQueue::Context{windowLoop, [] { return nullptr; }, [] { return true; },
                                               [] { return nullptr; },
                                               [this](const plist::Dictionary& settings) {
                                                 return NoticeCatalogue::modalNotificationDialog(
                                                     settings, {noAgent_.link, keylessResources(), noAgent_.recorded.links,
                                                                root_.path(), windowLoop_ ? *windowLoop_ : noticeLoop_,
                                                                controlTexts_});
                                               }}) {}

  DeviceRef findDeviceByPid(std::uint32_t) const override { return nullptr; }
  void setActiveDevice(const DeviceRef&) override {}
  void changeViewController(std::uint32_t) override {}
  void addDeviceAction() override {}
  void openColvetOnboarding() override {}
  runloop::RunLoop* loop() const override { return windowLoop_; }
  ModalNotificationQueue& modalQueue() override { return queue_; }
  ipc::NotificationCenter* notificationCenter() const override { return nullptr; }
  const std::filesystem::path& generalSettingsRoot() const override { return root_.path(); }
  const corv::ui::SystemLinks& systemLinks() const override { return noAgent_.recorded.links; }
  // The links the window opened.
  std::vector<std::string> openedLinks() const { return noAgent_.recorded.opened(); }
  AssignmentPage* currentAssignmentPage() const override { return page; }
  bool isInColvetEditingMode() const override { return colvet; }
  std::weak_ptr<const bool> liveness() const override { return up_; }

  // The window begins to go (as the shell's destructor marks it), or is gone altogether.
  void beginToGo() { *up_ = false; }
  void vanish() { up_.reset(); }

  FakeAssignmentPage* page = nullptr;
  bool colvet = false;

 private:
  runloop::RunLoop* windowLoop_;
  NoAgentLink noAgent_;  // the notices' link: a test window reaches no agent
  runloop::ManualRunLoop noticeLoop_;  // the notices' loop where the window has none (never turned)
  const std::shared_ptr<const corv::ui::UIStrings> controlTexts_ = installedControlTexts();  // the notices' controls'
  ModalNotificationQueue queue_;
  corv::testing::TempDir root_;  // the machine's root the window reads general settings under: no settings
  std::shared_ptr<bool> up_ = std::make_shared<bool>(true);
};

}  // namespace prefpane::testing
