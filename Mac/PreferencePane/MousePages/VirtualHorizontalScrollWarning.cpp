/*
 * Shows a notice through the pane's modal queue and, once it is answered, may open an article.
 * show() gives the queue a small description object, which builds the dialog's settings through
 * settings(), and a completion block. The answer comes back only to that block, which looks up the
 * article's address and hands it to the pane's system links.
 */
#include "Mac/PreferencePane/MousePages/VirtualHorizontalScrollWarning.h"

#include <QUrl>

#include <string>

#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/PreferencePane/Helpers/GeneralSettings.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Pages/PageShell.h"
#include "Mac/PreferencePane/Sheets/ModalNotificationQueue.h"
#include "Mac/PreferencePane/Sheets/NotificationSettings.h"

namespace prefpane::mousepages {

namespace {

constexpr const char* kArticleSetting = "horizontalScrollingWarningLearnMore";

class WarningDescription final : public GenericModalNotificationProtocol {
 public:
  explicit WarningDescription(const PaneResources& resources) : resources_(resources) {}
  std::optional<plist::Dictionary> notificationDialogSettingsForReason(unsigned) override {
    return VirtualHorizontalScrollWarning::settings(resources_);
  }

 private:
  const PaneResources& resources_;
};

}  // namespace

plist::Dictionary VirtualHorizontalScrollWarning::settings(const PaneResources& resources) {
  return NotificationSettings::settingsWithClassTitleInfoCancelButtonTitle(
      resources, "GenericModalNotificationWithTitleViewController", "Virtual Horizontal Scrolling Warning Title",
      "Virtual Horisontal Scrolling Warning Control Text", "LEARN MORE");
}

bool VirtualHorizontalScrollWarning::show(const PaneResources& resources, PageShell* pane, const char* tag,
                                           bool opensWhateverTheContext) {
  if (!pane) return false;
  WarningDescription description(resources);
  // The block captures this string by value, so its log lines do not depend on tag after show()
  // returns. tag must not be null.
  const std::string name = std::string("[") + tag + " virtualHorizontalScrollChanged:]";
  pane->modalQueue().showModalNotificationForControllerWithCompletion(
      description, [name, opensWhateverTheContext, root = pane->generalSettingsRoot(), links = &pane->systemLinks()](
                       QWidget*, std::int64_t returnCode, std::optional<bool> context) {
        paneLog(name.c_str(), 3, "%s completion block is executed, return code %ld", name.c_str(),
                static_cast<long>(returnCode));
        // The presence of a context counts, not its value: when opensWhateverTheContext is false,
        // a context holding false stops the article just as one holding true does.
        if (returnCode == 0 || (context && !opensWhateverTheContext)) return;
        // Read when the notice is answered, not when it is queued, so a setting changed in between
        // counts.
        const std::string address = GeneralSettings::read(root).values.getString(kArticleSetting);
        const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
        // Being a valid URL is not enough: a file address parses but is refused by its scheme.
        // QUrl gives the scheme in lower case, so HTTPS passes too.
        if (address.empty() || !url.isValid() || (url.scheme() != "https" && url.scheme() != "http")) {
          paneLog(name.c_str(), 0, "-- no web address is set for the horizontal scrolling article");
          return;
        }
        links->openLink(url);
      });
  return true;
}

}  // namespace prefpane::mousepages
