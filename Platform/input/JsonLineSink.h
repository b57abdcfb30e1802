#pragma once
// The "record" sink: instead of touching uinput, writes one JSON line per evdev event to
// a file, so that black-box tests read what the agent injected:
//   {"seq":1,"frame":1,"dev":"kbd","type":"EV_KEY","code":"KEY_C","value":1}
// seq counts events and frame counts frames, both from 1; the SYN_REPORT that ends a
// frame is not written (the frame number carries it). The file is opened for appending,
// never through a symbolic link, and created with mode 0600: it holds keystrokes.

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/input/EventSink.h"

namespace input {

class JsonLineSink final : public EventSink {
 public:
  // Null when the file cannot be opened; `reason` then says why.
  static std::unique_ptr<JsonLineSink> open(const std::string& path, std::string* reason = nullptr);
  explicit JsonLineSink(int fd);  // takes the descriptor
  ~JsonLineSink() override;
  JsonLineSink(const JsonLineSink&) = delete;
  JsonLineSink& operator=(const JsonLineSink&) = delete;

  bool available() const override { return fd_ >= 0; }
  void writeFrame(VirtualDevice device, std::span<const InputEvent> events) override;

  static std::string line(uint64_t seq, uint64_t frame, VirtualDevice device, const InputEvent& event);

 private:
  int fd_;
  uint64_t nextSeq_ = 1;
  uint64_t nextFrame_ = 1;
  bool failureLogged_ = false;
};

}  // namespace input
