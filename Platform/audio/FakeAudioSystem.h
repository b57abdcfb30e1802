#pragma once
// An audio system in memory for tests: sources the test adds, removes and mutes from the
// outside; events are delivered at once on the test's thread while subscribed.

#include <algorithm>

#include "Platform/audio/AudioSystem.h"

namespace audio {

class FakeAudioSystem : public AudioSystem {
 public:
  std::optional<std::vector<AudioSource>> sources() override {
    if (!reachable) return std::nullopt;
    return sources_;
  }
  bool setSourceMute(const std::string& name, bool mute) override {
    AudioSource* source = find(name);
    if (!reachable || !source || refusing == name) return false;
    ++muteCalls;
    if (source->muted == mute) return true;
    source->muted = mute;
    if (events_.sourceMuteChanged) events_.sourceMuteChanged(name, mute);
    return true;
  }
  void subscribe(Events events) override { events_ = std::move(events); }
  void unsubscribe() override { events_ = {}; }

  // Test side.
  void add(AudioSource source) {
    sources_.push_back(std::move(source));
    if (events_.sourcesChanged) events_.sourcesChanged();
  }
  void remove(const std::string& name) {
    sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [&](const auto& s) { return s.name == name; }),
                   sources_.end());
    if (events_.sourcesChanged) events_.sourcesChanged();
  }
  // Someone else (the desktop's sound settings) changes a source's mute.
  void muteFromOutside(const std::string& name, bool mute) {
    if (AudioSource* source = find(name)) {
      source->muted = mute;
      if (events_.sourceMuteChanged) events_.sourceMuteChanged(name, mute);
    }
  }
  bool mutedNow(const std::string& name) {
    AudioSource* source = find(name);
    return source && source->muted;
  }
  bool subscribed() const { return static_cast<bool>(events_.sourcesChanged); }

  bool reachable = true;
  std::string refusing;  // a source whose mute cannot be set
  int muteCalls = 0;

 private:
  AudioSource* find(const std::string& name) {
    auto it = std::find_if(sources_.begin(), sources_.end(), [&](const auto& s) { return s.name == name; });
    return it == sources_.end() ? nullptr : &*it;
  }
  std::vector<AudioSource> sources_;
  Events events_;
};

}  // namespace audio
