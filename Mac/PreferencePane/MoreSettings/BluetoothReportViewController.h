#pragma once
// The More Settings sheet's "Bluetooth" page: the user ticks the Bluetooth problems that
// apply and sends a feedback report; the agent gathers the computer's Bluetooth state and
// sends it with the ticked problems (a one-way call: the page shows its thanks whatever
// becomes of it). The thanks stay 3 s. The page's three linked texts open the maker's
// support, privacy and FAQ pages, each a setting with a Japanese twin; it tells its
// delegate once, when all three texts have loaded.
//
// May call: the agent link, the system's link opener. Main thread.

#include <QLabel>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "Mac/CorvUIControls/CorvaneCheckboxView.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneWebKitTextField.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/MoreSettings/MoreSettingsControllerProtocol.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

namespace prefpane {

class PaneResources;
class QBUIDaemonInterface;

class BluetoothReportViewController : public QObject,
                                      public MoreSettingsControllerProtocol,
                                      public CorvaneWebKitTextFieldLinkDelegate {
 public:
  static constexpr double kThanksSeconds = 3.0;

  // The report's entries, one per box, each present (and true) only when ticked.
  struct Problem {
    const char* reportKey;
    const char* title;
  };
  static constexpr Problem kProblems[] = {
      {"cannotPairDeviceWithBluetooth", "I cannot pair my device with Bluetooth"},
      {"frequentlyLosesConnection", "My device frequently loses connection"},
      {"bluetoothLag", "There is lag when using Bluetooth"},
  };
  // The pseudo-hosts of the page's links and the settings naming their pages.
  struct LinkPage {
    const char* host;
    const char* addressKey;
    const char* japaneseAddressKey;
  };
  static constexpr LinkPage kLinkPages[] = {
      {"support", "bluetoothFeedbackReportArticleURL", "bluetoothFeedbackReportArticleURLJapan"},
      {"privacy", "productPrivacyPolicyURL", "productPrivacyPolicyURLJapan"},
      {"faq", "bluetoothTroubleshootingArticleURL", "bluetoothTroubleshootingArticleURLJapan"},
  };

  struct Context {
    runloop::RunLoop* loop = nullptr;  // required: the window's (the thanks text's timer)
    QBUIDaemonInterface* link = nullptr;
    plist::Dictionary addresses;  // the general settings holding the pages' addresses
    // Required: whether the window shows Japanese (the pages' Japanese addresses are opened).
    std::function<bool()> isJapaneseLocale;
    // Required: what opens the pages the links name (the window's link opener).
    std::function<bool(const QUrl&)> openLink;
    // Required: the texts the page's controls read, handed to its view as it is made (it
    // reads them before the sheet places it).
    std::shared_ptr<const corv::ui::UIStrings> controlTexts;
  };

  // `resources`: the window's pictures and texts, which outlive the page. A context without
  // its loop, locale, link opener or control texts is refused (std::invalid_argument).
  BluetoothReportViewController(Context context, const PaneResources& resources);
  ~BluetoothReportViewController() override;

  // MoreSettingsControllerProtocol
  std::string settingsItemName() const override { return "Bluetooth"; }
  QWidget* view() override;
  void deInit() override {}
  void setStateData(const plist::Value&) override {}
  bool setDelegate(MoreSettingsControllerDelegateProtocol* delegate) override;

  // Shown again: the page is set up anew (texts, button off, thanks hidden; boxes keep
  // their state).
  void viewWillAppear();
  void onCheckbox();
  void onSendReport();
  // The report for the boxes ticked now.
  plist::Dictionary reportDictionary() const;

  // CorvaneWebKitTextFieldLinkDelegate
  void linkClicked(const QUrl& url) override;
  void webviewDidFinishLoading(CorvaneWebKitTextField* field) override;

  CorvaneCheckboxView* checkbox(size_t index) const { return checkboxes_[index]; }
  CorvaneRoundedButtonView* sendReportButton() const { return sendReportButton_; }
  QLabel* thanksText() const { return thanksText_; }
  CorvaneWebKitTextField* explanationField() const { return explanationField_; }
  CorvaneWebKitTextField* privacyPolicyTextField() const { return privacyPolicyTextField_; }
  CorvaneWebKitTextField* faqTextField() const { return faqTextField_; }
  bool allWebKitTextFieldsLoaded() const { return allWebKitTextFieldsLoaded_; }

 protected:
  // Each showing of the view runs viewWillAppear.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadView();
  void setupView();

  // The text of a key in the window's resources; branded: its brand tokens replaced.
  QString localized(const char* key) const;
  QString branded(const char* key) const;

  Context context_;
  const PaneResources& resources_;
  QPointer<QWidget> view_;
  QPointer<QLabel> titleField_;
  QPointer<CorvaneWebKitTextField> explanationField_;
  QPointer<CorvaneCheckboxView> checkboxes_[std::size(kProblems)];
  QPointer<CorvaneRoundedButtonView> sendReportButton_;
  QPointer<CorvaneWebKitTextField> privacyPolicyTextField_;
  QPointer<CorvaneWebKitTextField> faqTextField_;
  QPointer<QLabel> thanksText_;
  MoreSettingsControllerDelegateProtocol* delegate_ = nullptr;
  std::set<CorvaneWebKitTextField*> setLoadedWebKitTextFields_;
  bool allWebKitTextFieldsLoaded_ = false;
  runloop::SourceRef thanksTimer_;
};

}  // namespace prefpane
