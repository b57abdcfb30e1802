#pragma once
// Writes the packets of a gesture logger's ring as a gesture log: an XML document
// (usually gzip-compressed) with the software, the touch device, its touch zones and the
// settings in force, then the recorded reports, events, timings and texts in ring order.
// Injected events are decoded from their serialized data into a one-line summary, the
// fingers they carried and, in verbose files, every field, the HID records and the raw
// bytes. Reading the ring consumes it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "CrossPlatform/GestureLibrary/TouchZone.h"
#include "Mac/Common/Network/CircularBuffer.h"
#include "Platform/plist/Value.h"

namespace touch {

// The system version the writer's formats follow (10.13: the newest layouts).
inline constexpr uint32_t kGestureLogOSVersion = 0x101300;
// The scratch buffer one packet is read into (kind and data).
inline constexpr size_t kGestureLogScratchSize = 40000;

struct GestureLogHeader {
  std::string softwareVersion = "10.26";
  std::string deviceName;
  int deviceType = 0;
  std::string deviceVersion = "b0";
  double scaleX = 0, scaleY = 0, width = 0, height = 0;
  std::vector<gesture::TouchZone> touchZones;
  plist::Dictionary uiSettings, activeGestures, daemonSettings;
};

struct GestureLogDump {
  // May hold one "%s" (the device name) followed by one "%03d" (the version number).
  std::string pattern;
  int versions = 1;
  bool compressed = true;
  bool verbose = false;
  std::filesystem::path home;  // for a leading "~"
  uint64_t now = 0;            // host time (ns), for the verbose cut-off
};

// logger_dump: the file written, or nullopt (the reason is logged).
std::optional<std::filesystem::path> logger_dump(const GestureLogDump& request, corv::CircularBuffer& ring,
                                                 const GestureLogHeader& header);

// The body of a gesture log, one packet at a time (the packet loop).
class GestureLogBodyWriter {
 public:
  GestureLogBodyWriter(bool verbose, uint64_t now);
  // One packet: its kind and data. Appends to out.
  void packet(uint32_t kind, std::span<const uint8_t> data, std::string& out);
  int packetCount() const { return packets_; }

 private:
  void action(std::span<const uint8_t> data, std::string& out);
  void driverAction(std::span<const uint8_t> data, std::string& out);
  void eventStart(std::string& out) const;

  bool verbose_;
  uint64_t cutoff_;
  bool waiting_ = true;
  uint64_t pending_ = 0;
  bool havePending_ = false;
  uint64_t base_ = 0, reportTime_ = 0, eventTime_ = 0, previousEventTime_ = 0;
  bool reportTimeSeen_ = false;
  unsigned reportNumber_ = 0;
  int packets_ = 0;
  int column_ = 0;
  struct Summary;
  std::shared_ptr<Summary> summary_;
};

// The header rows (declaration to settings).
void writeGestureLogHeader(const GestureLogHeader& header, std::string& out);
// Text escaped for an attribute or element: the five XML entities, NUL and the other
// control characters XML forbids dropped, broken UTF-8 sequences and the characters no
// XML document may hold (surrogates, U+FFFE, U+FFFF) replaced by "?" a byte.
std::string escapeLogText(std::string_view text);

}  // namespace touch
