#include "Mac/PreferencePane/Video/VideoView.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>

#include "Mac/PaneLog/PaneLog.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "VideoView";
}

VideoView::VideoView(QWidget* parent) : QWidget(parent), video_(new QVideoWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(video_);
  audio_.setMuted(true);
  // The window's background shows until the first frame is ready.
  video_->hide();
  connect(video_->videoSink(), &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
    if (frame.isValid() && video_->isHidden()) video_->show();
  });
}

VideoView::~VideoView() {
  if (player_) {
    player_->stop();
    player_->setVideoOutput(static_cast<QObject*>(nullptr));
  }
}

void VideoView::XsetVideoURL(const std::filesystem::path& movie) {
  if (!delegate_) delegate_ = std::make_unique<QBAVARLDelegate>(key_);
  setVideoURLDelegate(movie, delegate_.get());
}

void VideoView::setVideoURLDelegate(const std::filesystem::path& movie, QBAVARLDelegate* delegate) {
  if (player_) {
    player_->stop();
    player_->setVideoOutput(static_cast<QObject*>(nullptr));
  }
  video_->hide();
  player_ = std::make_unique<QMediaPlayer>();
  player_->setAudioOutput(&audio_);
  player_->setVideoOutput(video_.data());
  connect(player_.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::EndOfMedia) restartIfLooping();
  });
  connect(player_.get(), &QMediaPlayer::errorOccurred, this, [](QMediaPlayer::Error, const QString& why) {
    paneLog(kTag, 3, "[VideoView setUpPlaybackOfAsset:withKeys:] error - not playable or is protected. (%s)",
            why.toUtf8().constData());
  });
  player_->pause();
#if defined(__SANITIZE_ADDRESS__)
  // Qt 6.4's ffmpeg back end does not free its I/O context and codec options when it
  // opens a movie: the library's leak, kept out of leak reports.
  __lsan::ScopedDisabler libraryLeak;
#endif
  if (QBAVARLDelegate::isEncipheredMovie(movie) && delegate) {
    source_ = delegate->deviceForMovie(movie);
    if (!source_) return;
    // The name tells the player what the bytes are: a QuickTime movie.
    player_->setSourceDevice(source_.get(), QUrl("movie.mov"));
  } else {
    source_.reset();
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(movie.string())));
  }
}

void VideoView::play() {
  if (player_) player_->play();
}

void VideoView::playAsLoop() {
  runAsLoop_ = true;
  play();
}

void VideoView::pause() {
  runAsLoop_ = false;
  if (player_) player_->pause();
}

void VideoView::restartIfLooping() {
  if (!runAsLoop_ || !player_) return;
  player_->setPosition(0);
  player_->play();
}

}  // namespace prefpane
