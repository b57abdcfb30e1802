#pragma once
// What the chapter looper needs of a movie player: load, play, pause, seek, and one
// boundary time at which it is called back while playing. The Qt Multimedia player serves
// the window; tests hand in a fake.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>

namespace prefpane {

class ChapterPlayer {
 public:
  virtual ~ChapterPlayer() = default;
  // Loads the movie muted, without playing it.
  virtual void load(const std::filesystem::path& movie) = 0;
  virtual bool playable() const = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual bool playing() const = 0;
  virtual void seek(double seconds) = 0;
  // The one boundary in force: `reached` runs when playback passes `seconds`.
  virtual void setBoundary(double seconds, std::function<void()> reached) = 0;
  virtual void clearBoundary() = 0;
  // Where the movie shows, or none.
  virtual QWidget* videoWidget() { return nullptr; }

  using Maker = std::function<std::unique_ptr<ChapterPlayer>()>;
};

}  // namespace prefpane
