#pragma once
// A chapter player for the tests of the movie loopers and the video pages.

#include <functional>
#include <string>
#include <vector>

#include "Mac/PreferencePane/Video/ChapterPlayer.h"

namespace prefpane::testing {

// Writes down what the looper asks of it; the test plays the boundary.
class FakePlayer final : public ChapterPlayer {
 public:
  explicit FakePlayer(std::vector<std::string>& log) : log_(log) {}
  void load(const std::filesystem::path&) override { log_.push_back("load"); }
  bool playable() const override { return true; }
  void play() override {
    playing_ = true;
    log_.push_back("play");
  }
  void pause() override {
    playing_ = false;
    log_.push_back("pause");
  }
  bool playing() const override { return playing_; }
  void seek(double seconds) override { log_.push_back("seek " + std::to_string(int(seconds * 1000))); }
  void setBoundary(double seconds, std::function<void()> reached) override {
    log_.push_back("boundary " + std::to_string(int(seconds * 1000)));
    reached_ = std::move(reached);
  }
  void clearBoundary() override { reached_ = {}; }
  void reachBoundary() {
    if (reached_) reached_();
  }

 private:
  std::vector<std::string>& log_;
  std::function<void()> reached_;
  bool playing_ = false;
};

}  // namespace prefpane::testing
