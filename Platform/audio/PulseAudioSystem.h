#pragma once
// AudioSystem over libpulse with a threaded main loop of its own. The connection is made
// on first use (never starting a server) and made again after the server went away. Calls
// wait for the server's answer; events come on the main loop's thread.

#include <memory>
#include <mutex>
#include <string>

#include "Platform/audio/AudioSystem.h"

struct pa_threaded_mainloop;
struct pa_context;

namespace audio {

class PulseAudioSystem : public AudioSystem {
 public:
  // server: a server address (tests); empty: the user's default server.
  explicit PulseAudioSystem(std::string server = {});
  ~PulseAudioSystem() override;
  PulseAudioSystem(const PulseAudioSystem&) = delete;
  PulseAudioSystem& operator=(const PulseAudioSystem&) = delete;

  std::optional<std::vector<AudioSource>> sources() override;
  bool setSourceMute(const std::string& name, bool mute) override;
  void subscribe(Events events) override;
  void unsubscribe() override;

  struct Callbacks;

 private:
  bool connectLocked();
  void disconnectLocked();

  std::string server_;
  std::mutex callMutex_;  // one caller at a time
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  std::mutex eventsMutex_;
  Events events_;
  bool subscribed_ = false;
};

}  // namespace audio
