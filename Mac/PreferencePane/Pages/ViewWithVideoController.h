#pragma once
// The base of pages that teach gestures with a looping movie: a picture with hover zones,
// one per gesture, over a player that loops the chapter of the zone under the pointer. The
// movie comes in the device's data package, which the agent downloads on request into the
// device's package folder; until it is there the page shows its download view and the
// updater's progress. The page edits the all-applications profile only.
//
// May call: the agent link, the movie players, the window's strings, log and analytics.
// Main thread.

#include <QAbstractButton>
#include <QCursor>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>

#include <filesystem>
#include <optional>

#include "Mac/Common/AppKitAdditions/ImageViewHover.h"
#include "Mac/CorvUIControls/ButtonRowView.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"
#include "Mac/PreferencePane/Video/ChapterLooper.h"

namespace prefpane {

class ViewWithVideoController : public DeviceViewController, public corv::ImageViewHoverDelegate {
 public:
  // The updater's results for a package, as it reports them.
  enum UpdateResult : std::int64_t {
    kNoUpdateAvailable = 0,
    kDownloadSuccess = 1,
    kDownloadFailure = 2,
    kInstallSuccess = 3,
    kDownloadInProgress = 5,
    kNoInternetConnection = 7,
  };
  static constexpr std::int64_t kNoVideo = -1;

  using DeviceViewController::DeviceViewController;
  ~ViewWithVideoController() override;

  // Outlets, set by the subclass's loadNib().
  QPointer<QStackedWidget> tabViewOutlet;
  QPointer<ButtonRowView> buttonRowViewOutlet;
  QPointer<QLabel> softwareUpdateStatusOutlet;
  QPointer<QWidget> downloadViewOutlet;
  QPointer<QAbstractButton> downloadNowButton;
  QPointer<ChapterLooper> player;
  bool checkForDevicePackageWasUserInitiated = false;

  // Hooks.
  // The product name the updater reports for the device's video package.
  virtual std::string getVideoProductName() const { return {}; }
  virtual std::string getMovieBaseName() const { return {}; }
  virtual std::string getMovieExtension() const { return {}; }
  // The chapter the zone of that tag plays; kNoVideo for none.
  virtual std::int64_t videoChapterFromTag(std::int64_t /*tag*/) const { return kNoVideo; }
  void imageViewHoverClicked(corv::ImageViewHover*) override {}
  // A zone stays active after the pointer leaves it.
  virtual bool indicatorIsAlwaysActive() const { return true; }

  // The movie in the device's package folder.
  std::optional<std::filesystem::path> moviePath();
  bool movieExists();
  bool loadMovieIfNecessary();
  void downloadNowClicked();
  // The updater's report on a package; only the page's own video package counts.
  void updateProgressStatus(const std::string& productName, std::int64_t result) override;

  void refreshSettings() override;
  void refreshCurrentVideo();
  void refreshVideoIndicators();
  void selectFirstHoverZone();
  void imageViewWasHoveredForTag(int tag) override;
  void imageViewWasLeftForTag(int) override {}
  // A pop-up opened over the picture: the zone under the pointer becomes the active one.
  void pullDownDidOpen(QPoint pointInPage);
  void pullDownDidOpen() { pullDownDidOpen(view()->mapFromGlobal(QCursor::pos())); }
  void buttonRowClicked(QWidget* sender);
  virtual void valueChanged(QObject* sender);
  void becameCurrentView(bool current);
  void tabViewDidSelectTabViewItem(int index);

  // The page's zones: the direct children of its view that are hover zones.
  std::vector<corv::ImageViewHover*> hoverZones();

 protected:
  QWidget* loadView() final;
  // Builds the page's view and sets its outlets; the base makes an empty view.
  virtual QWidget* loadNib() { return DeviceViewController::loadView(); }

 private:
  corv::ImageViewHover* zoneWithTag(int tag);
  void setStatus(const char* key);
  QObject anchor_;  // what the outlets' connections are held by
};

}  // namespace prefpane
