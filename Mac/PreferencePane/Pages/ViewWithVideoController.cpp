#include "Mac/PreferencePane/Pages/ViewWithVideoController.h"

#include <system_error>

#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "ViewWithVideoController";

// What the page does with each of the updater's results for its video package.
enum class ProgressStep { kNothing, kNoUpdate, kCheckFailed, kDownloading, kLoad, kNoInternet };
struct ProgressRow {
  std::int64_t result;
  ProgressStep step;
};
constexpr ProgressRow kProgressTable[] = {
    {ViewWithVideoController::kNoUpdateAvailable, ProgressStep::kNoUpdate},
    {ViewWithVideoController::kDownloadFailure, ProgressStep::kCheckFailed},
    {ViewWithVideoController::kDownloadInProgress, ProgressStep::kDownloading},
    {ViewWithVideoController::kDownloadSuccess, ProgressStep::kLoad},
    {ViewWithVideoController::kInstallSuccess, ProgressStep::kLoad},
    {ViewWithVideoController::kNoInternetConnection, ProgressStep::kNoInternet},
};

ProgressStep progressStepFor(std::int64_t result) {
  for (const ProgressRow& row : kProgressTable)
    if (row.result == result) return row.step;
  return ProgressStep::kNothing;
}

}  // namespace

ViewWithVideoController::~ViewWithVideoController() = default;

QWidget* ViewWithVideoController::loadView() {
  QWidget* view = loadNib();
  QPointer<QObject> page = &anchor_;
  if (buttonRowViewOutlet) {
    buttonRowViewOutlet->setTarget(&anchor_);
    buttonRowViewOutlet->setAction([this, page](CorvaneHighlightedButton* tab) {
      if (page) buttonRowClicked(tab);
    });
  }
  if (tabViewOutlet)
    QObject::connect(tabViewOutlet, &QStackedWidget::currentChanged, &anchor_,
                     [this](int index) { tabViewDidSelectTabViewItem(index); });
  if (downloadNowButton)
    QObject::connect(downloadNowButton, &QAbstractButton::clicked, &anchor_, [this] { downloadNowClicked(); });
  for (QObject* child : view->children())
    if (auto* zone = qobject_cast<corv::ImageViewHover*>(child)) zone->setDelegate(this);
  return view;
}

std::vector<corv::ImageViewHover*> ViewWithVideoController::hoverZones() {
  std::vector<corv::ImageViewHover*> zones;
  for (QObject* child : view()->children())
    if (auto* zone = qobject_cast<corv::ImageViewHover*>(child)) zones.push_back(zone);
  return zones;
}

corv::ImageViewHover* ViewWithVideoController::zoneWithTag(int tag) {
  for (corv::ImageViewHover* zone : hoverZones())
    if (zone->tag() == tag) return zone;
  return nullptr;
}

// The movie.

std::optional<std::filesystem::path> ViewWithVideoController::moviePath() {
  auto agent = proxy();
  if (!agent) return std::nullopt;
  const std::string folder = agent->getPackagePathForDeviceIdForExtendedModelId(modelId(), 0);
  if (folder.empty()) return std::nullopt;
  const std::string base = getMovieBaseName();
  const std::string extension = getMovieExtension();
  if (base.empty() && extension.empty()) return std::nullopt;
  return std::filesystem::path(folder) / (base + "." + extension);
}

bool ViewWithVideoController::movieExists() {
  const auto path = moviePath();
  std::error_code error;
  return path && std::filesystem::is_regular_file(*path, error);
}

bool ViewWithVideoController::loadMovieIfNecessary() {
  if (player && player->loaded()) return true;
  if (movieExists()) {
    if (downloadViewOutlet) downloadViewOutlet->hide();
    if (player) player->show();
    const auto path = moviePath();
    if (!path || !player) return false;
    player->loadMovieAtURL(*path);
    return true;
  }
  if (player) player->hide();
  if (downloadViewOutlet) downloadViewOutlet->show();
  downloadNowClicked();
  return false;
}

void ViewWithVideoController::downloadNowClicked() {
  auto agent = proxy();
  if (!agent) return;
  checkForDevicePackageWasUserInitiated = true;
  agent->checkPackageUpdateForDeviceIdForExtendedModelId(modelId(), 0);
}

void ViewWithVideoController::setStatus(const char* key) {
  if (softwareUpdateStatusOutlet) softwareUpdateStatusOutlet->setText(paneLocalizedString(resources(), key));
}

void ViewWithVideoController::updateProgressStatus(const std::string& productName, std::int64_t result) {
  if (productName.empty() || productName != getVideoProductName()) return;
  switch (progressStepFor(result)) {
    case ProgressStep::kNoUpdate:
      if (checkForDevicePackageWasUserInitiated) setStatus("No update available");
      if (downloadNowButton) downloadNowButton->setEnabled(true);
      break;
    case ProgressStep::kCheckFailed:
      // A check that failed is not "no update": the user may try again.
      if (checkForDevicePackageWasUserInitiated) setStatus("UpdateCheckFailed");
      if (downloadNowButton) downloadNowButton->setEnabled(true);
      break;
    case ProgressStep::kDownloading:
      setStatus("Downloading video...");
      if (downloadNowButton) downloadNowButton->setEnabled(false);
      break;
    case ProgressStep::kLoad:
      loadMovieIfNecessary();
      break;
    case ProgressStep::kNoInternet:
      setStatus("No Internet connection");
      if (downloadNowButton) downloadNowButton->setEnabled(true);
      break;
    case ProgressStep::kNothing:
      break;
  }
}

// Settings and zones.

void ViewWithVideoController::refreshSettings() {
  if (auto agent = proxy()) {
    setAllPreferencesForProfilePath(agent->getDeviceSettingsUnitId(modelId(), unitId()), "");
    refreshCurrentVideo();
  }
  refreshVideoIndicators();
  DeviceViewController::refreshSettings();
}

void ViewWithVideoController::valueChanged(QObject*) {
  refreshCurrentVideo();
  sendCurrentUISettingsToDaemon();
}

void ViewWithVideoController::refreshCurrentVideo() {
  if (!player) {
    paneLog(kTag, 3, "[DeviceViewController refreshCurrentVideo] - no video player exists (yet).");
    return;
  }
  for (corv::ImageViewHover* zone : hoverZones()) {
    if (!zone->isActive()) continue;
    const std::int64_t chapter = videoChapterFromTag(zone->tag());
    if (chapter != kNoVideo && static_cast<std::uint64_t>(chapter) != player->currentChapter())
      player->startLoopingChapter(static_cast<std::uint64_t>(chapter));
  }
}

void ViewWithVideoController::refreshVideoIndicators() {
  for (corv::ImageViewHover* zone : hoverZones()) {
    zone->setHidden(videoChapterFromTag(zone->tag()) == kNoVideo);
    zone->deactivateOnExit(!indicatorIsAlwaysActive());
  }
}

void ViewWithVideoController::imageViewWasHoveredForTag(int tag) {
  if (!zoneWithTag(tag)) return;
  const std::int64_t chapter = videoChapterFromTag(tag);
  if (!player) {
    paneLog(kTag, 3, "[DeviceViewController selectVideoIndicatorByTag] - no video player exists (yet).");
    return;
  }
  // A zone without a video never starts the player.
  if (chapter == kNoVideo) return;
  if (player->looping() && player->currentChapter() == static_cast<std::uint64_t>(chapter)) return;
  player->startLoopingChapter(static_cast<std::uint64_t>(chapter));
}

void ViewWithVideoController::selectFirstHoverZone() {
  if (corv::ImageViewHover* first = zoneWithTag(1)) first->setActive(true);
}

void ViewWithVideoController::becameCurrentView(bool current) {
  if (!current) {
    if (player) player->stop();
    else paneLog(kTag, 3, "[DeviceViewController becameCurrentView] - no video player exists (yet).");
    return;
  }
  imageViewWasHoveredForTag(1);
  selectFirstHoverZone();
}

void ViewWithVideoController::tabViewDidSelectTabViewItem(int) {
  refreshVideoIndicators();
  imageViewWasHoveredForTag(1);
  selectFirstHoverZone();
}

void ViewWithVideoController::buttonRowClicked(QWidget* sender) {
  paneLog(kTag, 3, "buttonRowClicked");
  if (!buttonRowViewOutlet || !tabViewOutlet) return;
  const int index = buttonRowViewOutlet->buttonIndexFromButton(sender);
  if (index >= 0)
    WindowAnalytics::record(editorServices().analytics,
                            "tab_changed " + std::to_string(index), [&](corv::QBAnalytics& analytics) {
      analytics.tabChangedForProductExtended(static_cast<std::uint64_t>(index), modelId(), extendedModelId());
    });
  if (index >= 0 && index < tabViewOutlet->count()) tabViewOutlet->setCurrentIndex(index);
}

void ViewWithVideoController::pullDownDidOpen(QPoint pointInPage) {
  paneLog(kTag, 3, "pullDownDidOpen begin...");
  for (corv::ImageViewHover* zone : hoverZones()) {
    if (!zone->geometry().contains(pointInPage)) {
      zone->setActive(false);
      continue;
    }
    if (zone->isActive()) continue;
    paneLog(kTag, 3, "Clicking on hover zone with tag: %d", zone->tag());
    zone->deactivateOnExit(true);
    zone->mouseEntered(zone->mapToGlobal(QPointF(zone->width() / 2.0, zone->height() / 2.0)));
    zone->setActive(true);
    zone->deactivateOnExit(!indicatorIsAlwaysActive());
  }
  paneLog(kTag, 3, "...pullDownDidOpen end.");
}

}  // namespace prefpane
