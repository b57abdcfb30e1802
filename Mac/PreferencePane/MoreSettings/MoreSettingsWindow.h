#pragma once
// What the More Settings sheet, its button and its services ask of the window that shows
// them: what the window hands its pages (PageShell), its link to the agent, the page
// registry, its pictures and texts, the analytics, the developer-mode banner and the sheet
// itself. The shell implements it.
//
// May call: nothing (an interface; the types it names are declared only).

#include <memory>
#include <vector>

#include "Mac/PreferencePane/Pages/PageShell.h"

namespace prefpane {

class ControllerClassesFactory;
class MoreSettingsAnalytics;
class MoreSettingsControllerProtocol;
class PaneResources;
class QBUIDaemonInterface;

class MoreSettingsWindow : public PageShell {
 public:
  using MoreSettingsPage = std::shared_ptr<MoreSettingsControllerProtocol>;

  // The window's link to the agent (null: none) and the page registry it makes its pages
  // from.
  virtual QBUIDaemonInterface* agentLink() const = 0;
  virtual const ControllerClassesFactory& pageRegistry() const = 0;
  // The window's pictures and texts.
  virtual const PaneResources& resources() const = 0;
  // Where the pages' usage events go: the window's analytics.
  virtual MoreSettingsAnalytics& moreSettingsAnalytics() = 0;
  // The developer-mode banner in the footer, and the agent's global setting.
  virtual void updateDevmodeStatus(bool on) = 0;
  // The More Settings sheet: the device's pages first, then backups (unless silent mode
  // hides the account feature), software, the further pages in order, analytics (unless
  // silent mode hides sharing).
  virtual void showMoreSettingsWithAdditionalSettings(MoreSettingsPage settings,
                                                      std::vector<MoreSettingsPage> additional) = 0;

 protected:
  ~MoreSettingsWindow() = default;
};

}  // namespace prefpane
