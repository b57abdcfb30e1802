#include "Mac/PreferencePane/Pages/Travex/DSheetViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "DSheetViewController";
constexpr int kSheetWidth = 460;

CorvaneRoundedButtonView* sheetButton(const PaneResources& resources, QWidget* parent, const char* name,
                                      const char* title, const char* style) {
  auto* b = new CorvaneRoundedButtonView(style, parent);
  b->setObjectName(name);
  b->setTitle(paneLocalizedString(resources, title));
  b->setFixedSize(144, 36);
  return b;
}

QLabel* blurb(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

QHBoxLayout* row(std::initializer_list<QWidget*> widgets) {
  auto* layout = new QHBoxLayout;
  layout->addStretch(1);
  for (QWidget* w : widgets) layout->addWidget(w);
  layout->addStretch(1);
  return layout;
}

}  // namespace

QWidget* DSheetViewController::loadSheet() {
  QVBoxLayout* layout = nullptr;
  QWidget* sheet = newSheetWindow("DSheet", kSheetWidth, &layout);
  tabViewOutlet = new QStackedWidget(sheet);
  tabViewOutlet->setObjectName("tabViewOutlet");
  layout->addWidget(tabViewOutlet);

  auto* searching = new QWidget;
  auto* s = new QVBoxLayout(searching);
  travexDiscoveryProgressIndicator = new CorvaneProgressIndicator(QRect(0, 0, 32, 32), 3, true, searching);
  travexDiscoveryProgressIndicator->setObjectName("travexDiscoveryProgressIndicator");
  travexDiscoveryProgressIndicator->setFixedSize(32, 32);
  s->addLayout(row({travexDiscoveryProgressIndicator}));
  travexDiscoveryProgressBlurb =
      blurb(searching, "travexDiscoveryProgressBlurb", paneLocalizedString(resources_, "SearchingForComputers"));
  s->addWidget(travexDiscoveryProgressBlurb);
  travexDiscoverySearchingCancelButton =
      sheetButton(resources_, searching, "travexDiscoverySearchingCancelButton", "Cancel", "secondaryButtonStyleSheet");
  s->addLayout(row({travexDiscoverySearchingCancelButton}));

  auto* failure = new QWidget;
  auto* f = new QVBoxLayout(failure);
  travexDiscoveryFailurePair =
      blurb(failure, "travexDiscoveryFailurePair", paneLocalizedString(resources_, "TravexDiscoveryFailurePair"));
  f->addWidget(travexDiscoveryFailurePair);
  travexDiscoveryTroubleshootingButton = new CorvaneURLButtonView(failure);
  travexDiscoveryTroubleshootingButton->setObjectName("travexDiscoveryTroubleshootingButton");
  travexDiscoveryTroubleshootingButton->setTitle(paneLocalizedString(resources_, "TravexDiscoveryHelp"));
  f->addLayout(row({travexDiscoveryTroubleshootingButton}));
  travexDiscoveryFailureCancelButton =
      sheetButton(resources_, failure, "travexDiscoveryFailureCancelButton", "Cancel", "secondaryButtonStyleSheet");
  travexDiscoveryFailureRetryButton =
      sheetButton(resources_, failure, "travexDiscoveryFailureRetryButton", "TravexDiscoveryRetry",
                  "mainButtonStyleSheet");
  f->addLayout(row({travexDiscoveryFailureCancelButton, travexDiscoveryFailureRetryButton}));

  auto* success = new QWidget;
  auto* d = new QVBoxLayout(success);
  travexDiscoverySuccessBlurb =
      blurb(success, "travexDiscoverySuccessBlurb", paneLocalizedString(resources_, "TravexDiscoveryDone"));
  d->addWidget(travexDiscoverySuccessBlurb);
  travexDiscoverySuccessContinueButton =
      sheetButton(resources_, success, "travexDiscoverySuccessContinueButton", "OK", "mainButtonStyleSheet");
  d->addLayout(row({travexDiscoverySuccessContinueButton}));

  tabViewOutlet->addWidget(searching);
  tabViewOutlet->addWidget(failure);
  tabViewOutlet->addWidget(success);

  QObject::connect(travexDiscoverySearchingCancelButton, &QAbstractButton::clicked, sheet, [this] { cancelClicked(); });
  QObject::connect(travexDiscoveryFailureCancelButton, &QAbstractButton::clicked, sheet, [this] { cancelClicked(); });
  QObject::connect(travexDiscoveryFailureRetryButton, &QAbstractButton::clicked, sheet,
                   [this] { retryDiscoveryClicked(); });
  QObject::connect(travexDiscoveryTroubleshootingButton, &QAbstractButton::clicked, sheet,
                   [this] { goToTroubleshootingSectionOfHelp(); });
  QObject::connect(travexDiscoverySuccessContinueButton, &QAbstractButton::clicked, sheet, [this] { closeSheet(); });
  // A wrapped text gets the height its lines need at the page's width: the pages' stack
  // would lay it out at the height of one guess, cutting its first and last lines.
  const QMargins outer = layout->contentsMargins(), inner = f->contentsMargins();
  textWidth_ = kSheetWidth - outer.left() - outer.right() - inner.left() - inner.right();
  sheetWindow_ = sheet;
  awakeFromNib();
  return sheet;
}

void DSheetViewController::awakeFromNib() {
  tabViewOutlet->setCurrentIndex(kSearchingPane);
  travexDiscoveryProgressIndicator->setHidden(false);
  travexDiscoveryProgressIndicator->startAnimating();
  paneLog(kTag, 3, "-- setting discoveryUIState = DiscoveryInProgress");
  state_ = kDiscoveryInProgress;
  if (delegate_ && delegate_->isTrackball()) {
    QString text = travexDiscoveryFailurePair->text();
    text.replace(paneLocalizedString(resources_, "Mouse").toLower(),
                 paneLocalizedString(resources_, "Trackball").toLower(), Qt::CaseSensitive);
    travexDiscoveryFailurePair->setText(text);
  }
  for (QLabel* text : {travexDiscoveryProgressBlurb.data(), travexDiscoveryFailurePair.data(),
                       travexDiscoverySuccessBlurb.data()})
    text->setMinimumHeight(text->heightForWidth(textWidth_));
  QWidget* window = sheetWindow_;
  if (window) window->adjustSize();
  originalWindowHeight_ = window ? static_cast<float>(window->height()) : 0.0f;
  paneLog(kTag, 3, "-- frame origin: (%f, %f)", window ? static_cast<double>(window->x()) : 0.0,
          window ? static_cast<double>(window->y()) : 0.0);
}

void DSheetViewController::swapText(const char* from, const char* to) {
  if (!travexDiscoveryProgressBlurb) return;
  QString text = travexDiscoveryProgressBlurb->text();
  text.replace(paneLocalizedString(resources_, from), paneLocalizedString(resources_, to));
  travexDiscoveryProgressBlurb->setText(text);
}

void DSheetViewController::discoveryUpdate(std::int64_t hostsFound) {
  paneLog(kTag, 3, "[DSheetViewController discoveryUpdate: %d hosts discovered so far", static_cast<int>(hostsFound));
  if (hostsFound != 1 || state_ != kDiscoveryInProgress) return;
  swapText("SearchingForComputers", "ComputerFound");
  paneLog(kTag, 3, "-- setting discoveryUIState = AtLeastOneComputerDiscovered");
  state_ = kAtLeastOneComputerDiscovered;
  timer_ = std::make_unique<QTimer>();
  timer_->setSingleShot(true);
  timer_->setInterval(kFoundTextMs);
  QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { timerFired(); });
  timer_->start();
}

void DSheetViewController::timerFired() {
  if (state_ != kAtLeastOneComputerDiscovered) return;
  swapText("ComputerFound", "SearchingForComputers");
  paneLog(kTag, 3, "-- setting self.discoveryUIState = SettingUpComputers");
  state_ = kSettingUpComputers;
  if (timer_) {
    timer_->stop();
    timer_.release()->deleteLater();
  }
}

void DSheetViewController::discoveryTimedOut() {
  paneLog(kTag, 3, "[DSheetViewController discoveryTimedOut");
  if (tabViewOutlet) tabViewOutlet->setCurrentIndex(kFailurePane);
  state_ = kDiscoveryTimedOut;
}

void DSheetViewController::discoveryCompleted() {
  paneLog(kTag, 3, "[DSheetViewController discoveryCompleted (self = %p)", static_cast<void*>(this));
  if (state_ == kTravexSetUpReadyToUse) return;
  timer_.reset();
  paneLog(kTag, 3, "-- setting discoveryUIState = TravexSetUpReadyToUse");
  state_ = kTravexSetUpReadyToUse;
  if (tabViewOutlet) tabViewOutlet->setCurrentIndex(kSuccessPane);
}

void DSheetViewController::cancelClicked() {
  switch (state_) {
    case kDiscoveryInProgress:
      paneLog(kTag, 3, "[DSheetViewController cancelSheet] - no hosts discovered yet... cancelling discovery.");
      if (delegate_) delegate_->abortDiscovery();
      return;
    case kAtLeastOneComputerDiscovered:
    case kSettingUpComputers:
      paneLog(kTag, 3, "[DSheetViewController cancelSheet] - 1 or more hosts discovered. Completing discovery");
      if (delegate_) delegate_->terminateDiscoveryNow();
      return;
    case kDiscoveryTimedOut:
      paneLog(kTag, 3, "[DSheetViewController cancelSheet] - user gave up after discovery timed out.");
      closeSheet();
      return;
    default:
      if (!isSkipByVelmora()) return;
      paneLog(kTag, 3, "%s - Velmora notification modal dialog appear.", "[DSheetViewController cancelSheet]");
      closeSheet();
  }
}

void DSheetViewController::escapeKeyPressed() {
  if (pane() == kSuccessPane) closeSheet();
  else cancelClicked();
}

void DSheetViewController::expandSheetToOriginalHeight() {
  QWidget* window = sheetWindow_;
  if (!window) return;
  // The top edge stays where it is.
  const QRect frame = window->geometry();
  window->setGeometry(frame.x(), frame.y(), frame.width(), static_cast<int>(originalWindowHeight_));
  window->repaint();
}

void DSheetViewController::retryDiscoveryClicked() {
  paneLog(kTag, 3, "[DSheetViewController retryDiscovery]");
  expandSheetToOriginalHeight();
  if (travexDiscoveryProgressIndicator) travexDiscoveryProgressIndicator->stopAnimating();
  if (tabViewOutlet) tabViewOutlet->setCurrentIndex(kSearchingPane);
  if (travexDiscoveryProgressIndicator) travexDiscoveryProgressIndicator->startAnimating();
  paneLog(kTag, 3, "-- setting discoveryUIState = DiscoveryInProgress");
  state_ = kDiscoveryInProgress;
  if (delegate_) delegate_->retryDiscovery();
}

void DSheetViewController::goToTroubleshootingSectionOfHelp() {
  if (delegate_) delegate_->goToTroubleshootingSectionOfHelp();
}

}  // namespace prefpane
