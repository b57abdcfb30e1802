#pragma once
// The chapter player on Qt Multimedia: a muted media player drawing into a video widget,
// with its boundary watched on the player's position.

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPointer>
#include <QVideoWidget>

#include "Mac/PreferencePane/Video/ChapterPlayer.h"

namespace prefpane {

class QtChapterPlayer final : public ChapterPlayer {
 public:
  explicit QtChapterPlayer(QWidget* parent = nullptr);
  ~QtChapterPlayer() override;

  void load(const std::filesystem::path& movie) override;
  bool playable() const override;
  void play() override { player_.play(); }
  void pause() override { player_.pause(); }
  bool playing() const override { return player_.playbackState() == QMediaPlayer::PlayingState; }
  void seek(double seconds) override { player_.setPosition(qint64(seconds * 1000)); }
  void setBoundary(double seconds, std::function<void()> reached) override;
  void clearBoundary() override { reached_ = {}; }
  QWidget* videoWidget() override { return video_; }

  QMediaPlayer& player() { return player_; }

 private:
  QMediaPlayer player_;
  QAudioOutput audio_;
  QPointer<QVideoWidget> video_;
  qint64 boundary_ = 0;
  std::function<void()> reached_;
};

}  // namespace prefpane
