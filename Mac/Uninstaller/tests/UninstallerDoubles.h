/*
 * Lets a test run the uninstaller's sequence without a screen or real programs. Alerts and
 * commands answer at once from what the test has set, and keep what they were given in order. The
 * window holds its callback until the test calls it, like a notice the user has not yet answered.
 */
#pragma once
// Recording doubles of the uninstaller's seams.

#include <functional>
#include <map>
#include <vector>

#include "Mac/Uninstaller/UninstallerSeams.h"

namespace setup::testing {

class RecordingAlerts final : public UninstallerAlerts {
 public:
  int run(UninstallerAlert alert, const AlertText& text) override {
    shown.push_back(alert);
    texts.push_back(text);
    // Just the confirmation offers a choice; the other alerts end with 0, their single Quit
    // button.
    return alert == UninstallerAlert::ConfirmUninstall ? confirmButton : 0;
  }
  std::vector<UninstallerAlert> shown;
  std::vector<AlertText> texts;
  int confirmButton = 1;  // "Uninstall"
};

// Records every command; `onRun` may answer in the place of a program.
class RecordingCommands final : public CommandRunner {
 public:
  int run(const std::vector<std::string>& argv) override {
    calls.push_back(argv);
    return onRun ? onRun(argv) : 0;
  }
  std::vector<std::vector<std::string>> calls;
  std::function<int(const std::vector<std::string>&)> onRun;
};

class RecordingPowerCycleWindow final : public PowerCycleWindow {
 public:
  void showDevicePowerCycleRequiredNotification() override { ++prepared; }
  void showDevicePowerCycleRequiredNotificationOnDone(std::function<void(int)> done) override { pending = std::move(done); }
  int prepared = 0;
  std::function<void(int)> pending;
};

}  // namespace setup::testing
