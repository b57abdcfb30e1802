#pragma once
// An open HID device as a file descriptor: one read(2) gives one input report, one
// write(2) sends one output report with its report id in the first byte. Serves the
// hidraw node and the simulated device's SOCK_SEQPACKET socket alike.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "Platform/hid/IoResult.h"
#include "Platform/hid/UniqueFd.h"

namespace hid {

class ReportChannel {
 public:
  // Takes the descriptor, which must be non-blocking. Reports longer than
  // `maxInputReportSize` (at least 64 bytes are always accepted) are dropped.
  ReportChannel(UniqueFd fd, uint32_t maxInputReportSize);
  virtual ~ReportChannel();
  ReportChannel(const ReportChannel&) = delete;
  ReportChannel& operator=(const ReportChannel&) = delete;

  // The descriptor to watch for readability on the reading thread's loop.
  int fd() const { return fd_.get(); }

  enum class ReadStatus { Drained, Gone };
  // Reads every report waiting (until EAGAIN) and hands each to `onReport`, in order;
  // an empty packet of a socket is handed on as an empty report.
  // Gone when the device went away (hang-up, end of stream, EIO, ENODEV); then the
  // gone handler runs once. Called on one thread only.
  ReadStatus readPending(const std::function<void(std::span<const uint8_t>)>& onReport);

  // Sends one report, report id first. Never blocks: a full queue gives NotReady.
  virtual IoResult writeReport(std::span<const uint8_t> report);

  // Called once, on the reading thread, when readPending finds the device gone.
  void setGoneHandler(std::function<void()> handler) { goneHandler_ = std::move(handler); }

 protected:
  IoResult writeToFd(std::span<const uint8_t> report);

 private:
  ReadStatus gone();
  // The peer of a socket has hung up and left nothing to read.
  bool peerHungUp() const;

  UniqueFd fd_;
  bool isSocket_ = false;
  bool goneSeen_ = false;
  std::vector<uint8_t> buffer_;
  std::function<void()> goneHandler_;
};

}  // namespace hid
