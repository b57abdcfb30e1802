#pragma once
// The notices a settings dictionary (Sheets/NotificationSettings) may name by class: the
// generic notices of the sheets and the successor-product and new-software notices of this
// room, each made with the dictionary's texts. The shell hands the maker to its modal queue,
// which builds the notices the pages and editors describe.
//
// May call: the notices it makes, the settings keys, the log. Main thread.

#include <memory>

#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"
#include "Platform/plist/Value.h"

namespace corv::ui {
class SystemLinks;
}

namespace prefpane {

class PaneResources;
class QBUIDaemonInterface;

class NoticeCatalogue {
 public:
  // A new notice of the named class with the dictionary's texts; null without a class, or
  // for a class the window does not know. The new-software notices ask the agent through
  // `link`; the notices' own texts and pictures come from `resources`, and their links open
  // with `links` (all the window's, which outlive them).
  static std::shared_ptr<ModalSheetViewController> modalNotificationDialog(const plist::Dictionary& settings,
                                                                           QBUIDaemonInterface& link,
                                                                           const PaneResources& resources,
                                                                           const corv::ui::SystemLinks& links);
};

}  // namespace prefpane
