#pragma once
// What the tests of the configuration handshake and the shutdown compare, as text: the
// device objects' trace lines, the requests a device was sent, and the receiver's register
// writes.

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "Simulator/SimulatedReceiver.h"
#include "testing/Patience.h"

namespace vurov::testing {

// The trace lines under the tag "Device" while it lives. A trace under way on another
// thread may still reach the sink after it was taken out: what it writes to is shared.
class DeviceTraceLines {
 public:
  DeviceTraceLines() {
    previous_ = runtime_log::set_sink([lines = lines_](const runtime_log::Record& record) {
      if (record.tag != "Device") return;
      std::lock_guard lock(lines->mutex);
      lines->written.push_back(record.message);
      lines->changed.notify_all();
    });
  }
  ~DeviceTraceLines() { runtime_log::set_sink(previous_); }
  DeviceTraceLines(const DeviceTraceLines&) = delete;
  DeviceTraceLines& operator=(const DeviceTraceLines&) = delete;

  std::vector<std::string> written() {
    std::lock_guard lock(lines_->mutex);
    return lines_->written;
  }
  // Waits (at most ten seconds) until every line of `wanted` was written.
  bool waitForAll(const std::vector<std::string>& wanted) {
    std::unique_lock lock(lines_->mutex);
    return lines_->changed.wait_for(lock, corv::testing::patience(), [&] {
      return std::all_of(wanted.begin(), wanted.end(), [&](const std::string& line) {
        return std::find(lines_->written.begin(), lines_->written.end(), line) != lines_->written.end();
      });
    });
  }

 private:
  struct Lines {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> written;
  };
  std::shared_ptr<Lines> lines_ = std::make_shared<Lines>();
  runtime_log::Sink previous_;
};

// A request to a device as "<feature index>/<function> <first two parameter bytes>".
inline std::string requestText(unsigned featureIndex, unsigned function, uint16_t parameters) {
  char text[32];
  std::snprintf(text, sizeof text, "%u/%u %02x%02x", featureIndex, function, parameters >> 8, parameters & 0xFF);
  return text;
}

// A write of one of the receiver's own registers as "reg <register> write <value>".
inline std::string registerWriteText(uint8_t reg, uint8_t value0, uint8_t value1, uint8_t value2) {
  char text[32];
  std::snprintf(text, sizeof text, "reg %02x write %02x%02x%02x", reg, value0, value1, value2);
  return text;
}

// The write of the receiver's register 0x00 with the software-present bit set or cleared
// and its other bits as the receiver holds them.
inline std::string flagsWriteText(const sim::SimulatedReceiver& receiver, bool softwarePresent) {
  constexpr uint8_t kFlags = 0x00;
  constexpr uint8_t kSoftwarePresentBit = 0x08;
  auto value = receiver.registerValue(kFlags);
  value[1] = softwarePresent ? (value[1] | kSoftwarePresentBit) : (value[1] & ~kSoftwarePresentBit);
  return registerWriteText(kFlags, value[0], value[1], value[2]);
}

}  // namespace vurov::testing
