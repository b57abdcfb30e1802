#pragma once
// The notices a settings dictionary (Sheets/NotificationSettings) may name by class: the
// generic notices of the sheets and the successor-product and new-software notices of this
// room, each made with the dictionary's texts. The shell hands the maker to its modal queue,
// which builds the notices the pages and editors describe.
//
// May call: the notices it makes, the settings keys, the log. Main thread.

#include <filesystem>
#include <memory>

#include "Mac/PreferencePane/Sheets/ModalSheetViewController.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

namespace corv::ui {
class SystemLinks;
class UIStrings;
}

namespace prefpane {

class PaneResources;
class QBUIDaemonInterface;

class NoticeCatalogue {
 public:
  // What the notices are made with, all the window's, which outlive them: the new-software
  // notices ask the agent through `link` on `loop` and read the successor's page from the
  // general settings under `generalSettingsRoot`; the notices' own texts and pictures come
  // from `resources`, and their links open with `links`; the controls in them read
  // `controlTexts` (the window's, never null).
  struct Surroundings {
    QBUIDaemonInterface& link;
    const PaneResources& resources;
    const corv::ui::SystemLinks& links;
    const std::filesystem::path& generalSettingsRoot;
    runloop::RunLoop& loop;
    const std::shared_ptr<const corv::ui::UIStrings>& controlTexts;
  };

  // A new notice of the named class with the dictionary's texts; null without a class, or
  // for a class the window does not know.
  static std::shared_ptr<ModalSheetViewController> modalNotificationDialog(const plist::Dictionary& settings,
                                                                           const Surroundings& around);
};

}  // namespace prefpane
