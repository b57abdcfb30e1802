#pragma once
// A movie view that loops one chapter of a chaptered movie at a time: from the chapter's
// start to its end, then back to its start, until another chapter is chosen. Loading does
// not play; a boundary at the first chapter's end loops the chapter at `current` once the
// owner plays. Clicks pass through to the views beneath.
//
// Main thread.

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

#include "Mac/PreferencePane/Video/ChapterPlayer.h"
#include "Mac/PreferencePane/Video/MovieChapters.h"

namespace prefpane {

class ChapterLooper : public QWidget {
 public:
  static constexpr std::uint64_t kStopped = std::numeric_limits<std::uint64_t>::max();

  // With no player, the Qt Multimedia one.
  explicit ChapterLooper(QWidget* parent = nullptr, std::unique_ptr<ChapterPlayer> player = nullptr);
  ~ChapterLooper() override;

  void loadMovieAtURL(const std::filesystem::path& movie);
  void startLoopingChapter(std::uint64_t index);
  void startLoopingChapterGroup(const MovieChapter* chapter);
  void stop();

  std::uint64_t numberOfChapters() const { return chapters_.size(); }
  std::uint64_t currentChapter() const { return current_; }
  bool loaded() const { return player_ && hasMovie_ && player_->playable(); }
  bool looping() const { return player_ && player_->playing(); }
  const std::vector<MovieChapter>& chapters() const { return chapters_; }

 private:
  void loopCurrent();

  std::unique_ptr<ChapterPlayer> player_;
  std::vector<MovieChapter> chapters_;
  std::uint64_t current_ = 0;
  bool hasMovie_ = false;
};

}  // namespace prefpane
