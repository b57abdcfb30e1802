#include "Mac/PreferencePane/Onboarding/Tours/VantorOnboardingViewController.h"

#include "Mac/PreferencePane/Onboarding/Tours/TourPluginCatalogue.h"
#include "Mac/PaneLog/PaneLog.h"

namespace onboarder::tours {

namespace {

constexpr int kPlayButtonSize = 22;

}  // namespace

VantorOnboardingViewController::VantorOnboardingViewController(std::uint32_t modelId, std::uint32_t unitId,
                                                               TourServices services)
    : DeviceOnboardingViewController(dialTourRow(), modelId, unitId, 0, std::move(services)) {}

VantorOnboardingViewController::~VantorOnboardingViewController() { releaseOnboarder(); }

void VantorOnboardingViewController::activateSheetWithCompletionBlockWithParentWindow(CompletionBlock completion,
                                                                                      QWidget* parent) {
  activateBaseSheet(std::move(completion), parent);
  if (!sheet()) return;
  // The set-up, as the sheet's page set is loaded: the keyboard's picture, then the rest.
  prefpane::paneLog(className(), 2, "[%s awakeFromNib]", className());
  if (deviceImage_ && services_.image)
    if (auto image = services_.image(kVantorPicture, false); image && !image->representations.empty())
      deviceImage_->setPixmap(QPixmap::fromImage(image->representations.back().bitmap));
  setupOnboardingTutorial();
}

void VantorOnboardingViewController::onContinueClicked() {
  if (onboardingState_ != TourStateIntro) {
    DeviceOnboardingViewController::onContinueClicked();
    return;
  }
  if (deviceImage_) deviceImage_->hide();
  onboarder_ = services_.makeTutorialSheet ? services_.makeTutorialSheet(this) : nullptr;
  const std::uint32_t extended =
      services_.connectedDeviceExtendedId ? services_.connectedDeviceExtendedId(deviceModelId_, deviceUnitId_).value_or(0)
                                          : 0;
  if (onboarder_) onboarder_->setInfo(std::string(kVantorSessionTag));
  if (!onboarder_ || !onboarder_->openForDeviceInParentWindow(deviceModelId_, extended, sheet())) {
    // Without its tutorial the tour goes on at the scan: it never waits without a sheet.
    prefpane::paneLog(className(), 2, "-- no tutorial for 0x%x: the tour goes on at the application scan",
                      deviceModelId_);
    releaseOnboarder();
    setOnboardingState(TourStateScanningApps);
    showAppScanAppPage();
    return;
  }
  setOnboardingState(TourStateTutorial);
}

void VantorOnboardingViewController::onLeftButtonClicked() {
  if (onboardingState_ == TourStateInstallFailed) onTryAgainClicked();
}

// As the device tours' (without their right button's test), but after an installation the
// list turns into the applications' tutorials.
void VantorOnboardingViewController::onInstallProfilesClicked(Sender) {
  if (onboardingState_ == TourStateProfilesInstalled || onboardingState_ == TourStateProfilesAlreadyInstalled) {
    showAppTutorialsList();
    return;
  }
  DeviceOnboardingViewController::onInstallProfilesClicked(Sender::kNone);
}

void VantorOnboardingViewController::showAppTutorialsList() {
  setListTexts("WATCH_TUTORIALS", "WATCH_APP_SPECIFIC_TUTORIAL",
               skipToTutorials_ ? "BACK_TO_BRIVEL_BUTTON_TITLE" : "SKIP_BUTTON_TITLE");
  setOnboardingState(TourStateAppTutorials);
  arrayPlugins_ = TourPluginCatalogue::prunePlugins(arrayPlugins_.value_or(TourPluginList{}));
  reloadOptimizedApps();
  const int rows = optimizedAppsTableView_ ? optimizedAppsTableView_->rowCount() : 0;
  for (int row = 0; row < rows; ++row) {
    QBUIAppCheckBoxCellView* cell = cellAtRow(row);
    if (!cell) continue;
    removeResultIcons(cell);
    cell->setHasCheckbox(false);
    const QRect frame = cell->rect();
    auto* play = new QToolButton(cell);
    play->setObjectName("playButton");
    play->setGeometry(frame.x() + frame.width() - 32, frame.y() + 7 + (frame.height() - 32) / 2, kPlayButtonSize,
                      kPlayButtonSize);
    // White at rest, cyan while the pointer is over the row.
    const auto picture = [this](const char* name) {
      if (!services_.image) return QIcon();
      const auto image = services_.image(name, false);
      return image && !image->representations.empty()
                 ? QIcon(QPixmap::fromImage(image->representations.back().bitmap))
                 : QIcon();
    };
    QBUIAppBasicCellView::ButtonPictures pictures{picture("play-white"), picture("play-ciano")};
    if (!pictures.atRest.isNull()) play->setIcon(pictures.atRest);
    cell->setButton(play, std::move(pictures));
    play->setAutoRaise(true);
    QObject::connect(play, &QAbstractButton::clicked, cell, [this, cell] { onPlayButtonClicked(cell); });
    play->show();
  }
}

void VantorOnboardingViewController::onPlayButtonClicked(QBUIAppCheckBoxCellView* row) {
  if (!row) return;
  const std::optional<std::string> guid =
      TourPluginCatalogue::pluginGUIDFromAppBundleName(arrayPlugins_, row->identifier().toStdString());
  prefpane::paneLog(className(), 3, "plugin %s tutorial sheet will be loaded here", guid ? guid->c_str() : "(null)");
  if (!guid) return;
  releaseOnboarder();
  onboarder_ = services_.makeTutorialSheet ? services_.makeTutorialSheet(this) : nullptr;
  if (!onboarder_) return;
  onboarder_->setInfo(std::string(kVantorPluginSessionTag));
  if (!onboarder_->openForPluginInParentWindow(*guid, sheet())) {
    prefpane::paneLog(className(), 0, "-- no tutorial for plugin %s", guid->c_str());
    releaseOnboarder();
  }
}

void VantorOnboardingViewController::simpleSheetWillCloseNavigationHint(TourTutorialSheet& closing, std::int32_t) {
  prefpane::paneLog(className(), 2, "Onboarder will close!");
  if (&closing != onboarder_.get()) return;
  const std::optional<std::string>& info = closing.info();
  if (info && *info != kVantorSessionTag) {
    if (deviceImage_) deviceImage_->hide();
  } else if (closing.completed()) {
    setOnboardingState(TourStateScanningApps);
    showAppScanAppPage();
  } else {
    setOnboardingState(TourStateIntro);
    if (deviceImage_) deviceImage_->show();
  }
  releaseOnboarder();
}

void VantorOnboardingViewController::cancelSheetWithSender(Sender) {
  prefpane::paneLog(className(), 3, "User requested to cancel onboarding.");
  searchingCancelRequest_->store(true);
  stopPluginInstallerTimer();
  prefpane::ModalSheetViewController::cancelSheet();
}

void VantorOnboardingViewController::sheetDidEndReturnCodeContextInfo(QWidget* sheet, std::int64_t returnCode,
                                                                       std::optional<bool> context) {
  if (onboarder_) {
    if (sheet) sheet->setWindowOpacity(0.0);
    auto closing = std::move(onboarder_);
    closing->close();
    later([closing = std::shared_ptr<TourTutorialSheet>(std::move(closing))] {});
  }
  DeviceOnboardingViewController::sheetDidEndReturnCodeContextInfo(sheet, returnCode, context);
}

void VantorOnboardingViewController::releaseOnboarder() {
  if (!onboarder_) return;
  std::shared_ptr<TourTutorialSheet> going(std::move(onboarder_));
  later([going] {});
}

}  // namespace onboarder::tours
