#include "Mac/PreferencePane/Video/ChapterLooper.h"

#include <QPalette>
#include <QVBoxLayout>
#include <cmath>

#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Video/QtChapterPlayer.h"

namespace prefpane {

namespace {
constexpr const char* kTag = "Untagged";
}

ChapterLooper::ChapterLooper(QWidget* parent, std::unique_ptr<ChapterPlayer> player)
    : QWidget(parent), player_(std::move(player)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  if (!player_) player_ = std::make_unique<QtChapterPlayer>(this);
  if (QWidget* video = player_->videoWidget()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(video);
    video->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

ChapterLooper::~ChapterLooper() {
  if (player_) player_->clearBoundary();
}

void ChapterLooper::loadMovieAtURL(const std::filesystem::path& movie) {
  if (movie.empty()) return;
  player_->clearBoundary();
  player_->load(movie);
  hasMovie_ = true;
  chapters_ = readMovieChapters(movie);
  if (!chapters_.empty()) player_->setBoundary(chapters_.front().end, [this] { loopCurrent(); });
}

void ChapterLooper::loopCurrent() {
  if (current_ < chapters_.size()) startLoopingChapterGroup(&chapters_[current_]);
}

void ChapterLooper::startLoopingChapter(std::uint64_t index) {
  if (index >= chapters_.size() || index == current_) return;
  startLoopingChapterGroup(&chapters_[index]);
}

void ChapterLooper::startLoopingChapterGroup(const MovieChapter* chapter) {
  if (!chapter || !player_ || chapters_.empty()) return;
  if (chapter < chapters_.data() || chapter >= chapters_.data() + chapters_.size()) return;
  if (!std::isfinite(chapter->start)) return;
  const std::uint64_t index = std::uint64_t(chapter - chapters_.data());
  player_->clearBoundary();
  player_->seek(chapter->start);
  player_->setBoundary(chapter->end, [this] { loopCurrent(); });
  player_->play();
  current_ = index;
  paneLog(kTag, 3, "%s", chapter->title.c_str());
}

void ChapterLooper::stop() {
  if (!player_) return;
  player_->pause();
  player_->clearBoundary();
  player_->seek(0);
  current_ = kStopped;
}

}  // namespace prefpane
