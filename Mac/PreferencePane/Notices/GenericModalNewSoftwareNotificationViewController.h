#pragma once
// The notice that announces the successor settings product during a campaign: a picture, a
// text with links, and a button whose title and deed follow the agent's active campaign
// (1 the beta: "JOIN THE BETA" opens the successor's web page; 2 the release: "DOWNLOAD"
// has the agent download and install it; none: a blank title that only closes). The
// button always closes the notice as accepted; the cancel button cancels it.

#include <QLabel>
#include <QPointer>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <memory>

#include "Mac/CorvUIControls/CorvaneWebKitTextField.h"
#include "Mac/PreferencePane/Sheets/GenericModalNotificationWithTitleViewController.h"
#include "Platform/plist/Value.h"
#include "Platform/runloop/RunLoop.h"

namespace corv::ui {
class SystemLinks;
class UIStrings;
}

namespace prefpane {

class PaneResources;
class QBDaemonProxy;
class QBUIDaemonInterface;

class GenericModalNewSoftwareNotificationViewController : public GenericModalNotificationWithTitleViewController {
 public:
  static constexpr const char* kSuccessorPageKey = "successorProductPageURL";
  static constexpr const char* kMakerDomainKey = "makerWebDomain";
  static constexpr const char* kMakerJapaneseDomainKey = "makerJapaneseWebDomain";

  // `link`, `resources`, `links` and `loop`: the window's agent link (the campaign and the
  // download are asked through it), its texts and pictures, what opens its links (the
  // text's and the successor's page) and the loop the agent's download is asked on, which
  // outlive the notice. The successor's page and the maker's domains come from the general
  // settings under `generalSettingsRoot` (the window's). `controlTexts` are the window's
  // controls' texts: the notice's text field reads them as the notice is made, before it is
  // placed, and the Japanese domain is used in their locale. Null is refused
  // (std::invalid_argument).
  GenericModalNewSoftwareNotificationViewController(QBUIDaemonInterface& link, const PaneResources& resources,
                                                    const corv::ui::SystemLinks& links,
                                                    const std::filesystem::path& generalSettingsRoot,
                                                    runloop::RunLoop& loop,
                                                    std::shared_ptr<const corv::ui::UIStrings> controlTexts);
  const char* className() const override { return "GenericModalNewSoftwareNotificationViewController"; }
  static const char* nibName() { return "GenericModalNewSoftwareNotification"; }

  // A picture resource of the window's bundle (the configured notice: a file path).
  void setIntroductionImageName(const QString& name) { introductionImageName_ = name; }
  const QString& introductionImageName() const { return introductionImageName_; }

  // The OK button's title for the active campaign.
  virtual QString okButtonTitleForCampaign();
  void downloadButtonAction();
  void cancelButtonAction() { cancelSheet(); }

  CorvaneWebKitTextField* textFieldWithHyperLinkOutlet() const { return textFieldWithHyperLinkOutlet_; }
  QLabel* introductionImageViewOutlet() const { return introductionImageViewOutlet_; }

 protected:
  QWidget* loadSheet() override;
  void addNotificationText(QWidget* sheet, QVBoxLayout* layout) override;
  // The picture of `introductionImageName`; none leaves the view empty.
  virtual std::optional<QPixmap> introductionImage() const;
  std::int64_t activeCampaign();

 private:
  QBUIDaemonInterface& link_;
  const PaneResources& resources_;
  const corv::ui::SystemLinks& links_;
  const std::shared_ptr<const corv::ui::UIStrings> controlTexts_;
  const plist::Dictionary generalSettings_;  // the successor's page and the maker's domains
  runloop::RunLoop& loop_;
  QString introductionImageName_;
  QPointer<CorvaneWebKitTextField> textFieldWithHyperLinkOutlet_;
  CorvaneWebKitTextFieldLinkForwarder textLinks_;  // the text's links, to the window's opener
  QPointer<QLabel> introductionImageViewOutlet_;
};

}  // namespace prefpane
