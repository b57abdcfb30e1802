#pragma once
// What the uninstaller's sequence reaches outside itself, as interfaces: its alerts, the
// commands it runs (the agent's stop, the helper through pkexec) and the power-cycle
// window. The program hands in the Qt and process versions, tests recording ones.

#include <functional>
#include <string>
#include <vector>

#include "Mac/Common/Gui/PowerCycleWindow.h"

namespace setup {

enum class UninstallerAlert { NotInstalled, ConfirmUninstall, SomethingWentWrong, Successful, SuccessfulNoReboot };

struct AlertText {
  bool warning = false;  // else informational
  std::vector<std::string> buttons;
  std::string message;
  std::string informativeText;  // empty: none
};

class UninstallerAlerts {
 public:
  virtual ~UninstallerAlerts() = default;
  // Runs the alert modally; the index of the button that ended it.
  virtual int run(UninstallerAlert alert, const AlertText& text) = 0;
};

class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  // Runs argv (never through a shell) to its end; its exit status, -1 when it could not start.
  virtual int run(const std::vector<std::string>& argv) = 0;
};

// The device power-cycle notice, in its uninstall mode: the agent's notice interface.
using PowerCycleWindow = corv::PowerCycleWindow;

// posix_spawn and wait.
class SpawningCommandRunner final : public CommandRunner {
 public:
  int run(const std::vector<std::string>& argv) override;
};

}  // namespace setup
