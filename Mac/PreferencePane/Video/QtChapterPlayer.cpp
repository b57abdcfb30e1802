#include "Mac/PreferencePane/Video/QtChapterPlayer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <QUrl>

namespace prefpane {

QtChapterPlayer::QtChapterPlayer(QWidget* parent) : video_(new QVideoWidget(parent)) {
  audio_.setMuted(true);
  player_.setAudioOutput(&audio_);
  player_.setVideoOutput(video_.data());
  QObject::connect(&player_, &QMediaPlayer::positionChanged, video_, [this](qint64 position) {
    if (reached_ && position >= boundary_) {
      auto reached = reached_;
      reached();
    }
  });
  // The end of the movie is a boundary too: the last chapter ends there.
  QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, video_, [this](QMediaPlayer::MediaStatus status) {
    if (status == QMediaPlayer::EndOfMedia && reached_) {
      auto reached = reached_;
      reached();
    }
  });
}

QtChapterPlayer::~QtChapterPlayer() {
  player_.stop();
  player_.setVideoOutput(static_cast<QObject*>(nullptr));
  delete video_.data();
}

void QtChapterPlayer::load(const std::filesystem::path& movie) {
#if defined(__SANITIZE_ADDRESS__)
  // Qt 6.4's ffmpeg back end does not free its codec options when it opens a movie.
  __lsan::ScopedDisabler libraryLeak;
#endif
  player_.setSource(QUrl::fromLocalFile(QString::fromStdString(movie.string())));
  player_.pause();
}

bool QtChapterPlayer::playable() const {
  auto status = player_.mediaStatus();
  return player_.error() == QMediaPlayer::NoError && status != QMediaPlayer::NoMedia &&
         status != QMediaPlayer::InvalidMedia;
}

void QtChapterPlayer::setBoundary(double seconds, std::function<void()> reached) {
  boundary_ = qint64(seconds * 1000);
  reached_ = std::move(reached);
}

}  // namespace prefpane
