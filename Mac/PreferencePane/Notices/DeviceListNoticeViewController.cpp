/*
 * Shows a notice about a list of devices and remembers, for those product ids, whether it should
 * appear again. The constructor splits the device dictionary into ids to remember and names to
 * display, loadSheet() lays out the text, names, check box and buttons, and the box's state is
 * stored through the agent when the sheet closes. DeviceSupportLinks carries the addresses and
 * openers for such notices.
 */
#include "Mac/PreferencePane/Notices/DeviceListNoticeViewController.h"

#include <QHBoxLayout>
#include <QUrl>

#include "Mac/Common/OtherAdditions/NSRunningApplication+Launch.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/SystemLinks.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/Helpers/GeneralSettings.h"
#include "Mac/PreferencePane/Notices/DontShowAgain.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "PrefsPane";

// Gives both text fields of the sheet the same look; the sheet owns the field as its Qt parent.
CorvaneTextFieldView* noticeText(QWidget* sheet, const char* name) {
  auto* text = new CorvaneTextFieldView(sheet);
  text->setObjectName(name);
  text->setTextFieldTextColor(CorvaneAdditions::ostrelWhite());
  text->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
  text->setMinimumHeight(44);
  return text;
}
}  // namespace

DeviceSupportLinks DeviceSupportLinks::fromSystem(runloop::RunLoop& loop, const std::string& root,
                                                  const corv::ui::SystemLinks& opener) {
  // The settings are read once, here; a later change to them shows only in links made by a new
  // call.
  const plist::Dictionary settings = GeneralSettings::read(root).values;
  DeviceSupportLinks links;
  links.halvetSupportArticle = settings.getString("halvetSupportArticleURL");
  links.halvetReceiverSupportArticle = settings.getString("halvetReceiverSupportArticleURL");
  links.velmoraPage = settings.getString("velmoraPageURL");
  links.receiverSoftwarePage = settings.getString("receiverSoftwarePageURL");
  links.travexTroubleshootingHelp = settings.getString("travexTroubleshootingHelpURL");
  // Holds the opener by reference, so it must outlive the links and their copies.
  links.openLink = [&opener](const std::string& address) {
    return opener.openLink(QUrl(QString::fromStdString(address)));
  };
  links.launchOrActivateVelmora = [] { return Launch::applicationLaunchOrActivateWithVelmora(); };
  links.loop = &loop;
  return links;
}

void DeviceSupportLinks::open(const std::string& address, const char* what) const {
  // An address that is not set is logged and nothing is opened; `what` only names the link in the
  // log.
  if (address.empty()) {
    paneLog(kTag, 0, "no address is set for %s: nothing opened", what);
    return;
  }
  // An unset opener and a failed opening end in the same log line; the caller is not told.
  if (!openLink || !openLink(address)) paneLog(kTag, 0, "%s could not be opened", what);
}

CorvaneRoundedButtonView* DeviceListNoticeViewController::noticeButton(QWidget* sheet, const char* name,
                                                                       const char* key) const {
  auto* b = new CorvaneRoundedButtonView("mainButtonStyleSheet", sheet);
  b->setObjectName(name);
  b->setTitle(paneLocalizedString(resources_, key));
  b->setFixedSize(160, 36);
  return b;
}

// Keys are product ids written as decimal text, values are names. For example, {"4133": "Mouse",
// "abc": "Pad"} gives the id list {4133} and the text "Mouse": an entry whose key is not a number
// loses its name too.
DeviceListNoticeViewController::DeviceListNoticeViewController(const plist::Dictionary& devices,
                                                               const char* dontShowKey, DeviceSupportLinks links,
                                                               QBUIDaemonInterface& link,
                                                               const PaneResources& resources)
    : dontShowKey_(dontShowKey), links_(std::move(links)), link_(link), resources_(resources) {
  QStringList names;
  for (const auto& [key, name] : devices) {
    std::uint32_t pid = 0;
    try {
      // std::stoul throws when the key does not start with a number or the number is too large.
      // Catching that per entry keeps one bad key from costing the rest of the list.
      pid = static_cast<std::uint32_t>(std::stoul(key));
    } catch (const std::exception&) {
      paneLog(kTag, 0, "a listed device without a product id (%s): left out", key.c_str());
      continue;
    }
    pidList_.push_back(pid);
    // A value that is not text becomes an empty name, while its id is still remembered.
    names << QString::fromStdString(name.asString() ? *name.asString() : std::string());
  }
  names_ = names.join(QStringLiteral(", "));
}

QWidget* DeviceListNoticeViewController::loadSheet() {
  QVBoxLayout* layout = nullptr;
  QWidget* sheet = newSheetWindow(nibName(), 460, &layout);
  layout->setSpacing(16);
  descriptionText_ = noticeText(sheet, "descriptionTextFieldOutlet");
  descriptionText_->setStringValue(descriptionText());
  devicesText_ = noticeText(sheet, "devicesTextFieldOutlet");
  devicesText_->setStringValue(names_);
  checkBox_ = new CorvaneCheckboxView(sheet);
  checkBox_->setObjectName("checkBoxOutlet");
  checkBox_->setTitle(paneLocalizedString(resources_, "Don't show this message again"));
  // The box starts unticked each time the sheet is loaded; an earlier choice is not read back.
  checkBox_->setState(CorvaneCheckboxView::Off);
  layout->addWidget(descriptionText_);
  layout->addWidget(devicesText_);
  layout->addWidget(checkBox_);
  auto* row = new QHBoxLayout;
  // Equal stretches on both sides keep the buttons from addButtons() in the middle of the row.
  row->addStretch(1);
  addButtons(sheet, row);
  row->addStretch(1);
  layout->addLayout(row);
  sheet->adjustSize();
  return sheet;
}

void DeviceListNoticeViewController::checkboxClicked() {
  auto proxy = link_.daemonProxy();
  // Does nothing without an agent connection or before loadSheet() has made the box.
  if (!proxy || !checkBox_) return;
  // One click covers all the listed ids, and the state is passed on whether ticked or not.
  DontShowAgain::remember(*proxy, dontShowKey_, pidList_, checkBox_->state() == CorvaneCheckboxView::On);
}

void DeviceListNoticeViewController::closeSheet() {
  // Stores the choice before the base closes the sheet, while the check box can still be read.
  // This happens on closing even if the box was never touched, in which case "off" is passed on.
  checkboxClicked();
  ModalSheetViewController::closeSheet();
}

}  // namespace prefpane
