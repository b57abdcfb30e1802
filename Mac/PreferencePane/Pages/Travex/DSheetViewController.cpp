#include "Mac/PreferencePane/Pages/Travex/DSheetViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Mac/PreferencePane/PaneLog.h"
#include "Mac/PreferencePane/PaneStrings.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "DSheetViewController";

CorvaneRoundedButtonView* sheetButton(QWidget* sheet, const char* name, const char* title) {
  auto* b = new CorvaneRoundedButtonView("mainButtonStyleSheet", sheet);
  b->setObjectName(name);
  b->setTitle(paneLocalizedString(title));
  b->setFixedSize(144, 36);
  return b;
}

}  // namespace

QWidget* DSheetViewController::loadSheet() {
  QVBoxLayout* layout = nullptr;
  QWidget* sheet = newSheetWindow("DiscoverySheet", 460, &layout);
  askedIsTrackball_ = true;
  trackball_ = delegate_ && delegate_->isTrackball();
  text_ = new QLabel(sheet);
  text_->setObjectName("discoveryTextOutlet");
  text_->setWordWrap(true);
  layout->addWidget(text_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  helpButton_ = sheetButton(sheet, "helpButtonOutlet", "TravexDiscoveryHelp");
  retryButton_ = sheetButton(sheet, "retryButtonOutlet", "TravexDiscoveryRetry");
  cancelButton_ = sheetButton(sheet, "cancelButtonOutlet", "Cancel");
  QObject::connect(helpButton_, &QAbstractButton::clicked, sheet, [this] { helpClicked(); });
  QObject::connect(retryButton_, &QAbstractButton::clicked, sheet, [this] { retryClicked(); });
  QObject::connect(cancelButton_, &QAbstractButton::clicked, sheet, [this] { cancelClicked(); });
  for (QWidget* b : {helpButton_.data(), retryButton_.data(), cancelButton_.data()}) buttons->addWidget(b);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  showState();
  sheet->adjustSize();
  return sheet;
}

void DSheetViewController::showState() {
  static constexpr const char* kTexts[] = {"TravexDiscoverySearching", "TravexDiscoveryFound", "TravexDiscoveryFound",
                                           "TravexDiscoveryDone", "TravexDiscoveryTimedOut"};
  if (text_) {
    QString text = paneLocalizedString(kTexts[state_]);
    if (state_ == kSearching && trackball_) text = paneLocalizedString("TravexDiscoverySearchingTrackball");
    text_->setText(text);
  }
  if (retryButton_) retryButton_->setVisible(state_ == kTimedOut);
  if (helpButton_) helpButton_->setVisible(state_ == kTimedOut);
  if (cancelButton_)
    cancelButton_->setTitle(paneLocalizedString(state_ == kDone || state_ == kTimedOut ? "OK" : "Cancel"));
}

void DSheetViewController::discoveryUpdate(std::int64_t hostsFound) {
  paneLog(kTag, 3, "-- discovery update: %lld hosts found", static_cast<long long>(hostsFound));
  hostsFound_ = hostsFound;
  if (hostsFound > 0 && (state_ == kSearching || state_ == kFound))
    state_ = state_ == kSearching ? kFound : kFoundMore;
  showState();
}

void DSheetViewController::discoveryCompleted() {
  if (state_ == kDone) return;
  state_ = kDone;
  showState();
}

void DSheetViewController::discoveryTimedOut() {
  state_ = kTimedOut;
  showState();
}

void DSheetViewController::cancelClicked() {
  switch (state_) {
    case kSearching:
      if (delegate_) delegate_->abortDiscovery();
      break;
    case kFound:
    case kFoundMore:
      if (delegate_) delegate_->terminateDiscoveryNow();
      break;
    case kDone:
    case kTimedOut:
      closeSheet();
      break;
  }
}

void DSheetViewController::retryClicked() {
  if (state_ != kTimedOut) return;
  state_ = kSearching;
  hostsFound_ = 0;
  showState();
  if (delegate_) delegate_->retryDiscovery();
}

void DSheetViewController::helpClicked() {
  if (delegate_) delegate_->goToTroubleshootingSectionOfHelp();
}

}  // namespace prefpane
