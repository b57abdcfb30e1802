#pragma once
// The computer's audio sources (microphones and the monitors of outputs) and their input
// mute, as the sound server knows them, with a subscription to their changes.
//
// Implementations: PulseAudioSystem (libpulse; PulseAudio and PipeWire alike) and
// FakeAudioSystem (tests). Sources are named by the server's stable source names.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace audio {

struct AudioSource {
  std::string name;
  bool muted = false;
  bool monitor = false;  // the monitor of an output, not an input device
  bool operator==(const AudioSource&) const = default;
};

class AudioSystem {
 public:
  struct Events {
    // A source appeared or went away.
    std::function<void()> sourcesChanged;
    // A source's mute, as it is now (after any change to the source).
    std::function<void(const std::string& name, bool muted)> sourceMuteChanged;
  };

  virtual ~AudioSystem() = default;
  // Every source; nullopt when the sound server cannot be reached.
  virtual std::optional<std::vector<AudioSource>> sources() = 0;
  // True when the server took the new mute of the source.
  virtual bool setSourceMute(const std::string& name, bool mute) = 0;
  // Events come on the implementation's own thread until unsubscribe() returns.
  virtual void subscribe(Events events) = 0;
  virtual void unsubscribe() = 0;
};

}  // namespace audio
