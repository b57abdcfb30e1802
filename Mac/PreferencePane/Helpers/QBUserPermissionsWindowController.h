#pragma once
// The window's own build of the permissions window, in the least form the agent link
// needs: the login-items prompt. The agent runs in the background when its user unit
// (corvane-agent.service) is enabled; while it is not, the prompt asks the user to enable
// it, at most once in 30 seconds, and sets "CorvBrivelLoginItemsShown" in the host's
// defaults, which stops the link's give-up count.

#include <functional>
#include <optional>

#include <QDialog>

#include "Platform/runloop/RunLoop.h"

namespace defaults {
class UserDefaults;
}

namespace prefpane {

class PaneResources;

class QBUserPermissionsWindowController {
 public:
  struct Context {
    runloop::RunLoop* loop = nullptr;
    defaults::UserDefaults* hostDefaults = nullptr;
    // Whether the agent's user unit is enabled (production: systemctl --user is-enabled).
    std::function<bool()> agentUnitEnabled;
    // Shows the prompt (production: a message window over the settings window).
    std::function<void()> showPrompt;
  };

  explicit QBUserPermissionsWindowController(Context context);

  // Whether the prompt was shown by this call.
  bool requestLoginItemsAddedIfNeeded();

  static bool systemAgentUnitEnabled();

  // The login-items prompt, in the window's texts (the user's language, the brand as the
  // user's region names it), shown over `parent`; it goes when closed. Its title
  // ("title"), its explanation ("explanation", a corv::WholeWordText, whose lines end
  // between words only and from which the person copies the command) and OK.
  static QDialog* showLoginItemsPrompt(const PaneResources& resources, QWidget* parent);
  // Its title (upper-cased, as the agent's prompts show theirs) and its explanation: the
  // keys of the window's string tables.
  static constexpr const char* kLoginItemsTitle = "NEED LOGIN ITEMS PERMISSION FOR %CorvBrand% BRIVEL";
  static constexpr const char* kLoginItemsExplanation =
      "Please let Corv Brivel Daemon start when you log in for your devices to work: its user service "
      "corvane-agent.service is switched off. To switch it on, run in a terminal:\n"
      "systemctl --user enable --now corvane-agent.service";

 private:
  Context context_;
  std::optional<runloop::TimePoint> lastShown_;
};

}  // namespace prefpane
