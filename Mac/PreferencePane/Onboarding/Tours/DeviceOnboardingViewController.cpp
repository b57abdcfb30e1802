#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSize>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <stdexcept>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/CorvUIControls/CorvaneRoundedButtonView.h"
#include "Mac/CorvUIControls/CorvaneWebKitTextField.h"
#include "Mac/CorvUIControls/NSColor+CorvaneAdditions.h"
#include "Mac/CorvUIControls/QBStyleSheet.h"
#include "Mac/CorvUIControls/UIStrings.h"
#include "Mac/PaneLog/PaneLog.h"

namespace onboarder::tours {

namespace {

constexpr int kSheetWidth = 1000;
constexpr int kSheetHeight = 655;
// The close button: a square in the sheet's top right corner with a cross on it.
constexpr QSize kCloseButtonSize{32, 32};
constexpr char16_t kCloseButtonCross = u'\u00d7';
constexpr double kNibSpinnerLineWidth = 2.0;
constexpr const char* kOnBoardingHasRun = "onBoardingHasRun";  // kDaemonKeyOnBoardingHasRun

QLabel* newLabel(const char* name, QWidget* parent, const QString& text = {}) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

// A button of the tour, woken as its interface file wakes it: with the look of the sheet it
// lies in, whose margins give its title room on both sides (without them a button sized to
// its title, like Continue, is only as wide as its letters).
CorvaneRoundedButtonView* newButton(const char* name, QWidget* parent) {
  auto* button = new CorvaneRoundedButtonView(parent);
  button->setObjectName(name);
  button->awakeFromNib();
  return button;
}

void setShown(QWidget* view, bool shown) {
  if (view) view->setVisible(shown);
}

// The text of a key in the tour's texts; the key itself without them.
std::string textIn(const TourServices& services, const char* key) {
  return services.localizedString ? services.localizedString(key) : std::string(key);
}

prefpane::GenericModalNotificationViewController::UntitledButtons untitledButtonsIn(const TourServices& services) {
  return {QString::fromStdString(textIn(services, "OK")), QString::fromStdString(textIn(services, "Cancel"))};
}

}  // namespace

DeviceOnboardingViewController::DeviceOnboardingViewController(const DeviceTourRow& row, std::uint32_t modelId,
                                                               std::uint32_t unitId, std::uint32_t extendedId,
                                                               TourServices services)
    : prefpane::OnboardingViewController(untitledButtonsIn(services)), row_(row), deviceModelId_(modelId), deviceUnitId_(unitId), extendedId_(extendedId),
      services_(std::move(services)) {
  if (!services_.loop) throw std::invalid_argument("a device tour needs the window's loop");
  if (!services_.controlTexts) throw std::invalid_argument("a device tour needs the window's controls' texts");
  if (services_.notifications) {
    // The results come from any sender of the user's session; the handler reaches the tour
    // only while it lives.
    std::weak_ptr<bool> alive = alive_;
    installObserver_ = services_.notifications->addObserver(
        kPluginInstallNotification, *services_.loop, [this, alive](const ipc::Notification& notification) {
          if (const auto live = alive.lock(); live && *live) installResult(notification.userInfo);
        });
  }
}

std::shared_ptr<DeviceOnboardingViewController> DeviceOnboardingViewController::tourWithClassName(
    const std::string& className, std::uint32_t modelId, std::uint32_t unitId, std::uint32_t extendedId,
    TourServices services) {
  const DeviceTourRow* row = deviceTourRowForClassName(className);
  if (!row) return nullptr;
  return std::make_shared<DeviceOnboardingViewController>(*row, modelId, unitId, extendedId, std::move(services));
}

DeviceOnboardingViewController::~DeviceOnboardingViewController() {
  prefpane::paneLog(row_.className, 3, "[%s dealloc]", row_.className);
  *alive_ = false;
  if (services_.notifications && installObserver_ != ipc::kNoObserver)
    services_.notifications->removeObserver(installObserver_);
  stopPluginInstallerTimer();
  releasePresentation();
}

void DeviceOnboardingViewController::later(std::function<void()> block) {
  services_.loop->perform(std::move(block));
}

bool DeviceOnboardingViewController::showPage(int page) {
  if (!tabView_) return false;
  tabView_->setCurrentIndex(page);
  return true;
}

std::string DeviceOnboardingViewController::text(const char* key) const { return textIn(services_, key); }

QWidget* DeviceOnboardingViewController::loadSheet() {
  auto* sheet = new QWidget;
  sheet->setObjectName(row_.nibName);
  // Its controls are laid out and filled before the sheet is placed over the window.
  corv::ui::UIStrings::attach(*sheet, services_.controlTexts);
  // Its own size; on a smaller window it is laid out to the window's size.
  sheet->resize(kSheetWidth, kSheetHeight);
  // Opaque, as the window's other sheets: the page under it (its picture, its buttons) does
  // not show through.
  QPalette palette = sheet->palette();
  palette.setColor(QPalette::Window, CorvaneAdditions::ostrelMediumGray());
  sheet->setPalette(palette);
  sheet->setAutoFillBackground(true);
  buildPages(sheet);
  // The state may have been set before the sheet was built (a first visit's tour begins at its
  // presentation): its controls follow it from the start, so that Continue does not stay
  // beside the presentation's own buttons.
  setOnboardingState(onboardingState_);
  return sheet;
}

void DeviceOnboardingViewController::buildPages(QWidget* sheet) {
  auto* layout = new QVBoxLayout(sheet);
  closeButton_ = newButton("closeButton", sheet);
  closeButton_->setStyleSheetKey("secondaryButtonStyleSheet");
  closeButton_->setTitle(QString(QChar(kCloseButtonCross)));
  closeButton_->setFixedSize(kCloseButtonSize);
  QObject::connect(closeButton_, &QAbstractButton::clicked, sheet,
                   [this] { cancelSheetWithSender(Sender::kCloseButton); });
  layout->addWidget(closeButton_, 0, Qt::AlignRight);
  deviceImage_ = newLabel("deviceImageViewOutlet", sheet);
  layout->addWidget(deviceImage_);
  titleText_ = newLabel("titleText", sheet);
  subTitleText_ = newLabel("subTitleText", sheet);
  layout->addWidget(titleText_);
  layout->addWidget(subTitleText_);

  tabView_ = new QStackedWidget(sheet);
  tabView_->setObjectName("tabView");
  layout->addWidget(tabView_, 1);

  auto* intro = new QWidget;
  (new QVBoxLayout(intro))->addWidget(newLabel("introText", intro, QString::fromStdString(text("ONBOARDING_INTRO"))));
  tabView_->addWidget(intro);

  auto* scan = new QWidget;
  auto* scanLayout = new QVBoxLayout(scan);
  searchingAppsText_ = newLabel("searchingAppsText", scan);
  spinner_ = new CorvaneProgressIndicator(scan);
  spinner_->setObjectName("spinner");
  spinner_->setFixedSize(48, 48);
  spinner_->lineWidthInPixels = kNibSpinnerLineWidth;
  scanLayout->addWidget(searchingAppsText_);
  scanLayout->addWidget(spinner_, 0, Qt::AlignCenter);
  tabView_->addWidget(scan);

  auto* list = new QWidget;
  list->setObjectName("OptimizedAppView");
  auto* listLayout = new QVBoxLayout(list);
  optimizedAppsTitle_ = newLabel("optimizedAppsTitle", list);
  optimizedAppsDescription_ = new CorvaneWebKitTextField(list);
  optimizedAppsDescription_->setObjectName("optimizedAppsDescription");
  // The description's links go to the tour.
  linkDelegate_ = std::make_unique<CorvaneWebKitTextFieldLinkForwarder>([this](const QUrl& url) { linkClicked(url); });
  optimizedAppsDescription_->setDelegate(linkDelegate_.get());
  optimizedAppsTableView_ = new QTableWidget(0, 1, list);
  optimizedAppsTableView_->setObjectName("optimizedAppsTableView");
  optimizedAppsTableView_->horizontalHeader()->hide();
  optimizedAppsTableView_->horizontalHeader()->setStretchLastSection(true);
  optimizedAppsTableView_->verticalHeader()->hide();
  optimizedAppsTableView_->setSelectionMode(QAbstractItemView::NoSelection);
  buttonLayout_ = new QStackedWidget(list);
  buttonLayout_->setObjectName("tabViewOneOrTwoButtonLayout");
  auto* one = new QWidget;
  optimizedAppsButton_ = newButton("optimizedAppsButton", one);
  (new QHBoxLayout(one))->addWidget(optimizedAppsButton_);
  auto* two = new QWidget;
  auto* twoLayout = new QHBoxLayout(two);
  leftButton_ = newButton("leftButton", two);
  rightButton_ = newButton("rightButton", two);
  twoLayout->addWidget(leftButton_);
  twoLayout->addWidget(rightButton_);
  buttonLayout_->addWidget(one);
  buttonLayout_->addWidget(two);
  // The dial keyboard's failure page offers Try again beside its button bar.
  tryAgainButton_ = newButton("tryAgainButton", list);
  tryAgainButton_->setTitle(QString::fromStdString(text("TRY AGAIN")));
  tryAgainButton_->hide();
  QObject::connect(tryAgainButton_, &QAbstractButton::clicked, sheet, [this] { onTryAgainClicked(); });
  listLayout->addWidget(optimizedAppsTitle_);
  listLayout->addWidget(optimizedAppsDescription_);
  listLayout->addWidget(optimizedAppsTableView_, 1);
  listLayout->addWidget(buttonLayout_);
  listLayout->addWidget(tryAgainButton_, 0, Qt::AlignCenter);
  tabView_->addWidget(list);
  QObject::connect(optimizedAppsButton_, &QAbstractButton::clicked, sheet, [this] { onInstallProfilesClicked(); });
  QObject::connect(rightButton_, &QAbstractButton::clicked, sheet,
                   [this] { onInstallProfilesClicked(Sender::kRightButton); });
  QObject::connect(leftButton_, &QAbstractButton::clicked, sheet, [this] { onLeftButtonClicked(); });

  auto* allSet = new QWidget;
  (new QVBoxLayout(allSet))->addWidget(newLabel("allSetText", allSet, QString::fromStdString(text("ALL_SET"))));
  tabView_->addWidget(allSet);

  tutorialPage_ = new QWidget;
  tutorialPage_->setObjectName("tutorialPage");
  tabView_->addWidget(tutorialPage_);

  continueButton_ = newButton("continueButton", sheet);
  continueButton_->setTitle(QString::fromStdString(text("CONTINUE_BUTTON_TITLE")));
  QObject::connect(continueButton_, &QAbstractButton::clicked, sheet, [this] { onContinueClicked(); });
  layout->addWidget(continueButton_, 0, Qt::AlignCenter);
}

void DeviceOnboardingViewController::setDevicePicture(bool retina) {
  if (!deviceImage_ || !services_.image) return;
  auto image = services_.image(devicePictureName(row_, extendedId_), retina);
  if (!image || image->representations.empty()) {
    deviceImage_->clear();
    return;
  }
  QPixmap pixmap = QPixmap::fromImage(image->representations.back().bitmap);
  if (retina) pixmap.setDevicePixelRatio(2.0);
  deviceImage_->setPixmap(pixmap);
}

void DeviceOnboardingViewController::setSearchingLine() {
  std::string name;
  if (row_.searchingName == SearchingName::kFixed) {
    name = row_.fixedName ? row_.fixedName : "";
  } else {
    // A device gone since the page opened the tour keeps the line without a name.
    auto connected = services_.connectedDeviceName ? services_.connectedDeviceName(deviceModelId_, deviceUnitId_)
                                                   : std::nullopt;
    name = connected.value_or("");
  }
  const std::string format = text("Searching_Apps");
  // The format comes from the strings table: only its first %@ is filled.
  std::string line = format;
  if (auto at = line.find("%@"); at != std::string::npos) line.replace(at, 2, name);
  searchingLine_ = line;
  if (searchingAppsText_) searchingAppsText_->setText(QString::fromStdString(line));
}

void DeviceOnboardingViewController::activateSheetWithCompletionBlockWithParentWindow(CompletionBlock completion,
                                                                                       QWidget* parent) {
  if (row_.logsModelIdToSystemLog && services_.systemLog) {
    char line[48];
    std::snprintf(line, sizeof line, "deviceModelId: %u", deviceModelId_);
    services_.systemLog(line);
  }
  const bool retina = services_.backingScaleFactor && services_.backingScaleFactor() == 2.0;
  preloadUI();
  if (row_.pictureBeforeSearchingLine) {
    setDevicePicture(retina);
    setSearchingLine();
  } else {
    setSearchingLine();
    setDevicePicture(retina);
  }
  onboarderCore_ = services_.makePresentation ? services_.makePresentation(deviceModelId_, extendedId_) : nullptr;
  if (onboarderCore_) onboarderCore_->setDelegate(this);

  auto alive = alive_;
  QPointer<QWidget> carrier = parent;
  auto done = [this, alive, completion, carrier] {
    if (!*alive || !pendingActivation_) return;
    pendingActivation_ = nullptr;
    prefpane::OnboardingViewController::activateSheetWithCompletionBlockWithParentWindow(completion, carrier.data());
    auto setup = [this, alive] {
      if (*alive) setupOnboardingTutorial();
    };
    // Held by the window's test hook until the sheet has gone, the set-up keeps the tour.
    if (services_.deferSetup && sheet())
      services_.deferSetup(sheet(), [keep = weak_from_this().lock(), setup] { setup(); });
    else
      later(std::move(setup));
  };
  pendingActivation_ = done;
  // Without a presentation the tour comes up at once and goes without its tutorial.
  if (!onboarderCore_ ||
      !onboarderCore_->preloadForDeviceExtendedIdFallBackToAnythingWithSameModelIdDone(deviceModelId_, extendedId_,
                                                                                       true, done)) {
    prefpane::paneLog(row_.className, 2, "-- no tutorial presentation for 0x%x (0x%x): the tour starts without it",
                      deviceModelId_, extendedId_);
    releasePresentation();
    done();
  }
}

void DeviceOnboardingViewController::activateBaseSheet(CompletionBlock completion, QWidget* parent) {
  prefpane::OnboardingViewController::activateSheetWithCompletionBlockWithParentWindow(std::move(completion), parent);
}

void DeviceOnboardingViewController::setOnboardingState(std::int32_t state) {
  onboardingState_ = state;
  if (tryAgainButton_) tryAgainButton_->setVisible(dialTour() && state == TourStateInstallFailed);
  // Continue only on the pages without buttons of their own (the intro, the all-set page):
  // the list pages have theirs (a failed installation's right button is its Continue), the
  // dial tour's too.
  setShown(continueButton_, state == TourStateIntro || state == TourStateAllSet);
  if (dialTour()) return;
  const bool tutorialOrScan = state == TourStateTutorial || state == TourStateScanningApps;
  const bool listPage = state >= TourStateNoAppsFound && state <= TourStateProfilesAlreadyInstalled;
  setShown(deviceImage_, !tutorialOrScan && !(row_.hidesPictureOnListPage && listPage));
  setShown(titleText_, !tutorialOrScan);
  setShown(subTitleText_, !tutorialOrScan);
}

void DeviceOnboardingViewController::setupOnboardingTutorial() {
  // The sheet went (its window closed) before this turn came: nothing left to set up.
  if (!tabView_) return;
  auto alive = alive_;
  if (optimizedAppsTableView_) {
    optimizedAppsTableView_->setSelectionMode(QAbstractItemView::NoSelection);
    optimizedAppsTableView_->setFrameShape(QFrame::NoFrame);
    if (auto style = QBStyleSheet::styleSheetForKey("defaultStyleSheet"))
      if (auto colour = style->backgroundColorAlternate()) {
        QPalette palette = optimizedAppsTableView_->palette();
        palette.setColor(QPalette::Base, *colour);
        optimizedAppsTableView_->setPalette(palette);
      }
  }
  searchingCancelRequest_->store(false);
  std::shared_ptr<TourAgentCalls> calls = services_.agent ? services_.agent->daemonProxy() : nullptr;
  const std::optional<plist::Dictionary> settings =
      calls ? std::optional(calls->getDeviceSettingsUnitId(deviceModelId_, deviceUnitId_)) : std::nullopt;
  justHereToWatchTutorials_ = false;
  const std::uint32_t model = deviceModelId_;
  const std::uint32_t unit = deviceUnitId_;
  const char* tag = row_.className;

  switch (onboardingState_) {
    case TourStateIntro:
      preselectedProfiles_.reset();
      showPage(kPageIntro);
      break;
    case TourStateTutorial:
      if (dialTour()) {
        // The dial keyboard's tour shows its tutorial only from its intro.
        setShown(deviceImage_, false);
        showAppScanAppPage();
        break;
      }
      preselectedProfiles_.reset();
      if (onboarderCore_) {
        setShown(closeButton_, false);
        showTutorial();
        break;
      }
      setOnboardingState(TourStateScanningApps);
      setShown(deviceImage_, false);
      showAppScanAppPage();
      break;
    case TourStateAppTutorials:
      justHereToWatchTutorials_ = true;
      setShown(deviceImage_, false);
      preselectedProfiles_.reset();
      loadPluginCatalogue();
      showAppTutorialsPage();
      break;
    default:
      if (onboardingState_ != TourStateScanningApps) preselectedProfiles_.reset();
      setShown(deviceImage_, false);
      showAppScanAppPage();
      break;
  }

  // Without an agent nothing is written and nothing is claimed. The first page may have
  // closed the tour already (it is here only for the tutorials): what follows uses copies.
  if (!calls || !settings) return;
  const bool alreadyRan = settings->contains(kOnBoardingHasRun);
  if (!alreadyRan) {
    calls->setDeviceSettingsUnitIdSettings(model, unit, plist::Dictionary{{kOnBoardingHasRun, plist::Value(true)}});
    prefpane::paneLog(tag, 3, "Registered start of onboarding session");
  }
  if (*alive) firstRun_ = !alreadyRan;
}

void DeviceOnboardingViewController::showTutorial() {
  if (!showPage(kPageTutorial)) return;
  setShown(deviceImage_, false);
  if (onboarderCore_) {
    onboarderCore_->setInfo(std::string(row_.sessionTag));
    onboarderCore_->movePreloadedPresentationToParentWindow(tutorialPage_);
  }
  setShown(closeButton_, true);
  if (closeButton_) closeButton_->raise();
}

void DeviceOnboardingViewController::closeOnboarderHint(std::int32_t hint) {
  if (pendingActivation_) {
    // Ended before the tour showed it: the tour comes up without it, never without a sheet.
    prefpane::paneLog(row_.className, 0, "-- the presentation ended (hint %d) before the tour came up", hint);
    releasePresentation();
    auto activation = pendingActivation_;
    activation();
    return;
  }
  if (hint != kNavigationHintProceed) {
    cancelSheetWithSender(Sender::kTour);
    return;
  }
  auto alive = alive_;
  const std::optional<std::string>& info = onboarderCore_ ? onboarderCore_->info() : std::nullopt;
  if (info && *info != row_.sessionTag) {
    setShown(deviceImage_, false);
  } else if (onboarderCore_ && onboarderCore_->completed()) {
    setOnboardingState(TourStateScanningApps);
    showAppScanAppPage();
  } else {
    // Ends quietly: no log line, no dismissal record.
    prefpane::ModalSheetViewController::cancelSheet();
  }
  if (*alive) releasePresentation();
}

void DeviceOnboardingViewController::showAppScanAppPage() {
  if (!showPage(kPageScan)) return;
  startSearchingForOptimizedApps();
  auto alive = alive_;
  later([this, alive] {
    if (!*alive || !spinner_) return;
    if (row_.spinnerLineWidth) spinner_->lineWidthInPixels = *row_.spinnerLineWidth;
    spinner_->awakeFromNib();
    spinner_->startAnimating();
  });
}

void DeviceOnboardingViewController::loadPluginCatalogue() {
  if (!services_.agent) {
    arrayPlugins_.reset();
    return;
  }
  TourPluginCatalogueContext context;
  context.tag = row_.className;
  context.deviceModelId = deviceModelId_;
  context.deviceUnitId = deviceUnitId_;
  context.icons = services_.icons;
  context.pluginAlreadyInstalled = services_.pluginAlreadyInstalled;
  context.acrobatReaderRule = dialTour();
  arrayPlugins_ = TourPluginCatalogue(std::move(context)).pluginsToScanFor(*services_.agent);
}

void DeviceOnboardingViewController::showAppTutorialsPage() {
  if (!showPage(kPageList)) return;
  setOnboardingState(TourStateProfilesInstalled);
  onInstallProfilesClicked();
}

void DeviceOnboardingViewController::onContinueClicked() {
  preselectedProfiles_.reset();
  switch (onboardingState_) {
    case TourStateIntro:
      if (onboarderCore_) {
        showTutorial();
        setOnboardingState(TourStateTutorial);
      } else {
        setOnboardingState(TourStateScanningApps);
        setShown(deviceImage_, false);
        showAppScanAppPage();
      }
      break;
    case TourStateInstallFailed:
      allSetStep();
      break;
    case TourStateAllSet:
      closeSheet();
      break;
    default:
      break;
  }
}

void DeviceOnboardingViewController::onLeftButtonClicked() {
  if (onboardingState_ == TourStateInstallFailed) {
    onTryAgainClicked();
    return;
  }
  cancelSheetWithSender(Sender::kNone);
}

void DeviceOnboardingViewController::allSetStep() {
  if (!showPage(kPageAllSet)) return;
  setShown(deviceImage_, true);
  setOnboardingState(TourStateAllSet);
}

void DeviceOnboardingViewController::installStep() {
  if (wasDuplicateSelected()) {
    if (services_.showDuplicateNotice) services_.showDuplicateNotice(text("DuplicateProfileInstallMsg"), sheet());
    return;
  }
  if (areAppsSelected()) {
    prefpane::paneLog(row_.className, 3, "Apps are selected. We can proceed to installation.");
    proceedToInstallProfiles();
    return;
  }
  prefpane::paneLog(row_.className, 3,
                    "No apps were selected for plugin installation. Going to 'You are all set' page.");
  allSetStep();
}

void DeviceOnboardingViewController::onInstallProfilesClicked(Sender sender) {
  const std::int32_t state = onboardingState_;
  if (state == TourStateInstallFailed && sender == Sender::kRightButton) {
    onContinueClicked();
    return;
  }
  switch (state) {
    case TourStateChooseApps:
    case TourStateInstallFailed:
      installStep();
      return;
    case TourStateInstallingProfiles:
      stopPluginInstallerTimer();
      cancelSheetWithSender(Sender::kNone);
      return;
    case TourStateNoAppsFound:
    case TourStateProfilesInstalled:
    case TourStateProfilesAlreadyInstalled:
    case TourStateAppTutorials:
      if (justHereToWatchTutorials_) {
        closeSheet();
        return;
      }
      allSetStep();
      return;
    case TourStateAllSet:
      closeSheet();
      return;
    default:
      return;
  }
}

void DeviceOnboardingViewController::closeSheet() {
  searchingCancelRequest_->store(true);
  prefpane::ModalSheetViewController::closeSheet();
}

void DeviceOnboardingViewController::cancelSheetWithSender(Sender sender) {
  prefpane::paneLog(row_.className, 3, "User requested to cancel onboarding.");
  stopPluginInstallerTimer();
  searchingCancelRequest_->store(true);
  if (sender != Sender::kNone && services_.recordDismissal) {
    plist::Dictionary record{
        {"dataKey", plist::Value(sender == Sender::kCloseButton ? "dismiss_plugin__install"
                                                                : "dismiss_app_profiles_introduction_screen")},
        {"statusKey", plist::Value(firstRun_ ? "first_time" : "feature_tour")},
        {"deviceName", plist::Value(row_.deviceName)},
    };
    services_.recordDismissal(deviceModelId_, deviceUnitId_, record);
  }
  prefpane::ModalSheetViewController::cancelSheet();
}

void DeviceOnboardingViewController::sheetDidEndReturnCodeContextInfo(QWidget* sheet, std::int64_t returnCode,
                                                                      std::optional<bool> context) {
  auto alive = alive_;
  const bool firstRun = firstRun_;
  auto updateAppSS = services_.updateAppSS;
  prefpane::OnboardingViewController::sheetDidEndReturnCodeContextInfo(sheet, returnCode, context);
  if (*alive) releasePresentation();
  if (updateAppSS) updateAppSS(firstRun);
}

void DeviceOnboardingViewController::linkClicked(const QUrl& url) {
  if (services_.openLink) services_.openLink(url);
}

void DeviceOnboardingViewController::releasePresentation() {
  if (!onboarderCore_) return;
  std::shared_ptr<TourPresentation> presentation(std::move(onboarderCore_));
  presentation->setDelegate(nullptr);
  if (QWidget* view = presentation->view()) {
    view->hide();
    view->setParent(nullptr);
  }
  later([presentation] {});
}

}  // namespace onboarder::tours
