/*
 * Builds the new-software sheet and carries out its OK button according to the campaign the agent
 * reports. loadSheet() has the base class make the sheet, then puts downloadButtonAction() behind
 * the OK button; addNotificationText() adds the picture and the text with links. The campaign is
 * asked for once for the title and again at the click, so the click follows the campaign of that
 * moment.
 */
#include "Mac/PreferencePane/Notices/GenericModalNewSoftwareNotificationViewController.h"

#include <QPointer>

#include <stdexcept>

#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Helpers/GeneralSettings.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneResources.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "Untagged";
constexpr std::int64_t kBetaCampaign = 1;
constexpr std::int64_t kReleaseCampaign = 2;
}  // namespace

GenericModalNewSoftwareNotificationViewController::GenericModalNewSoftwareNotificationViewController(
    QBUIDaemonInterface& link, const PaneResources& resources, const corv::ui::SystemLinks& links,
    const std::filesystem::path& generalSettingsRoot, runloop::RunLoop& loop,
    std::shared_ptr<const corv::ui::UIStrings> controlTexts)
    : GenericModalNotificationWithTitleViewController(resources),
      link_(link),
      resources_(resources),
      links_(links),
      controlTexts_(std::move(controlTexts)),
      generalSettings_(GeneralSettings::read(generalSettingsRoot).values),
      loop_(loop),
      textLinks_([&links](const QUrl& url) { links.openLink(url); }) {
  // downloadButtonAction() reads the locale through this pointer without another check. The member
  // is tested because the parameter has already been moved from.
  if (!controlTexts_) throw std::invalid_argument("the new-software notice needs the window's controls' texts");
}

std::int64_t GenericModalNewSoftwareNotificationViewController::activeCampaign() {
  auto proxy = link_.daemonProxy();
  // Without an agent the result is 0, which matches neither campaign: the title is blank and the
  // button only closes the notice.
  return proxy ? proxy->activeCampaign() : 0;
}

QString GenericModalNewSoftwareNotificationViewController::okButtonTitleForCampaign() {
  switch (activeCampaign()) {
    case kReleaseCampaign:
      return paneLocalizedString(resources_, "DOWNLOAD");
    case kBetaCampaign:
      return paneLocalizedString(resources_, "JOIN THE BETA");
    default:
      return QStringLiteral(" ");
  }
}

std::optional<QPixmap> GenericModalNewSoftwareNotificationViewController::introductionImage() const {
  if (introductionImageName_.isEmpty()) return std::nullopt;
  auto image = resources_.XimageNamed(introductionImageName_.toStdString());
  // The empty test also guards front(), which needs at least one representation.
  if (!image || image->representations.empty()) return std::nullopt;
  return QPixmap::fromImage(image->representations.front().bitmap);
}

void GenericModalNewSoftwareNotificationViewController::addNotificationText(QWidget* sheet, QVBoxLayout* layout) {
  // The text is laid out here, before the sheet is placed in the window.
  corv::ui::UIStrings::attach(*sheet, controlTexts_);
  introductionImageViewOutlet_ = new QLabel(sheet);
  introductionImageViewOutlet_->setObjectName("introductionImageViewOutlet");
  introductionImageViewOutlet_->setAlignment(Qt::AlignCenter);
  if (auto picture = introductionImage()) introductionImageViewOutlet_->setPixmap(*picture);
  layout->addWidget(introductionImageViewOutlet_);
  textFieldWithHyperLinkOutlet_ = new CorvaneWebKitTextField(sheet);
  textFieldWithHyperLinkOutlet_->setObjectName("textFieldWithHyperLinkOutlet");
  textFieldWithHyperLinkOutlet_->alignment = "center";
  textFieldWithHyperLinkOutlet_->fontColor = CorvaneAdditions::ostrelWhite();
  textFieldWithHyperLinkOutlet_->fontSize = 14;
  textFieldWithHyperLinkOutlet_->setText(notificationText());
  textFieldWithHyperLinkOutlet_->setMinimumHeight(60);
  // The field is given the address of a member, so the notice has to live as long as the field may
  // report a clicked link.
  textFieldWithHyperLinkOutlet_->setDelegate(&textLinks_);
  layout->addWidget(textFieldWithHyperLinkOutlet_);
}

QWidget* GenericModalNewSoftwareNotificationViewController::loadSheet() {
  // The title is set before the base class makes the sheet. The call is virtual, so the configured
  // notice puts its own title here without asking for the campaign.
  setOkButtonTitle(okButtonTitleForCampaign());
  QWidget* sheet = GenericModalNotificationWithTitleViewController::loadSheet();
  sheet->setObjectName(nibName());
  // The OK button downloads (or signs up for the beta) before it closes.
  if (CorvaneRoundedButtonView* ok = OkButtonOutlet()) {
    // Earlier connections go, so that a click runs downloadButtonAction() alone, which closes the
    // sheet itself as its last step.
    QObject::disconnect(ok, &QAbstractButton::clicked, nullptr, nullptr);
    QObject::connect(ok, &QAbstractButton::clicked, sheet, [this] { downloadButtonAction(); });
  }
  return sheet;
}

void GenericModalNewSoftwareNotificationViewController::downloadButtonAction() {
  const std::int64_t campaign = activeCampaign();
  if (campaign == kReleaseCampaign) {
    // After the notice has closed: the agent's download goes out on a later turn.
    auto download = [&link = link_] {
      if (auto proxy = link.daemonProxy()) proxy->downloadBrivelNewSoftwareInstaller();
    };
    // The task captures the link, which outlives the notice, and not `this`, since the notice may
    // be gone when it runs. The proxy is fetched at that time too; without one no download is
    // asked for.
    loop_.perform(download);
  } else if (campaign == kBetaCampaign) {
    std::string page = generalSettings_.getString(kSuccessorPageKey);
    const std::string domain = generalSettings_.getString(kMakerDomainKey);
    const std::string japanese = generalSettings_.getString(kMakerJapaneseDomainKey);
    const bool japaneseLocale = controlTexts_->localeIdentifier().startsWith(QStringLiteral("ja"));
    // Both domains must be set: an empty `domain` would be found at position 0 and put the
    // Japanese one in front of the whole address, and an empty `japanese` would cut the domain
    // out. Only the first match is replaced.
    if (japaneseLocale && !domain.empty() && !japanese.empty())
      if (auto at = page.find(domain); at != std::string::npos) page.replace(at, domain.size(), japanese);
    QUrl url(QString::fromStdString(page));
    // An unset page makes an empty QUrl, which is not valid, so it ends in the log like an address
    // with another scheme.
    if (url.isValid() && (url.scheme() == "https" || url.scheme() == "http")) {
      links_.openLink(url);
    } else {
      paneLog(kTag, 0, "-- no web address is set for the successor product's page");
    }
  }
  // Reached in every campaign and also when no page could be opened.
  closeSheet();
}

}  // namespace prefpane
