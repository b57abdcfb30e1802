#pragma once
// Plays one movie, optionally in a loop, optionally from an enciphered ".vomx" file (through
// QBAVARLDelegate, from memory). Until the movie's first frame the view shows the window's
// background. Each movie gets a new player.
//
// Main thread.

#include <QAudioOutput>
#include <QBuffer>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoSink>
#include <QVideoWidget>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "Mac/PreferencePane/Video/QBAVARLDelegate.h"

namespace prefpane {

class VideoView : public QWidget {
 public:
  explicit VideoView(QWidget* parent = nullptr);
  ~VideoView() override;

  // A plain movie.
  void setVideoURL(const std::filesystem::path& movie) { setVideoURLDelegate(movie, nullptr); }
  // An enciphered movie, through this view's loader.
  void XsetVideoURL(const std::filesystem::path& movie);
  void setVideoURLDelegate(const std::filesystem::path& movie, QBAVARLDelegate* delegate);

  void play();
  void playAsLoop();
  void pause();

  bool runAsLoop() const { return runAsLoop_; }
  QMediaPlayer* player() const { return player_.get(); }
  QVideoSink* videoSink() const { return video_->videoSink(); }
  QVideoWidget* videoWidget() const { return video_; }
  QBAVARLDelegate* delegate() const { return delegate_.get(); }
  // The key the loader deciphers with (none: the configured key); before XsetVideoURL.
  void setResourceKey(std::optional<corv::Bytes> key) { key_ = std::move(key); }

 private:
  void restartIfLooping();

  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QBuffer> source_;
  QAudioOutput audio_;
  QPointer<QVideoWidget> video_;
  std::unique_ptr<QBAVARLDelegate> delegate_;
  std::optional<corv::Bytes> key_;
  bool runAsLoop_ = false;
};

}  // namespace prefpane
