// Writes any sequence of recorded packets (any kinds, lengths and bytes; posted events
// with any fields and HID records, whole or cut and bent) after a header with any device
// name and settings, and checks the log is well formed XML.
#include <cstring>
#include <string>
#include <vector>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/GestureEventData.h"
#include "Mac/Daemon/touch/GestureLogPackets.h"
#include "Mac/Daemon/touch/GestureLogWriter.h"
#include "fuzz/daemon_touch_logs/LogWellFormed.h"
#include "fuzz/daemon_touch_logs/FuzzBytes.h"

namespace {

using touchlogfuzz::FuzzBytes;

double unitFrom(FuzzBytes& in) { return in.byte() / 255.0; }

// A posted event as the logger serializes it: its type, a few fields and the HID data
// of a frame's fingers, then one byte changed and the end maybe cut off.
std::vector<uint8_t> eventFrom(FuzzBytes& in) {
  touch::EventDataWriter w;
  w.int32(touch::kFieldEventType, in.byte());
  for (int n = in.byte() % 6; n > 0; --n) {
    const uint8_t number = in.byte();
    switch (in.byte() % 4) {
      case 0: {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | in.byte();
        w.int32(number, static_cast<int32_t>(v));
        break;
      }
      case 1: w.int64(number, static_cast<int64_t>(in.byte()) << 40 | in.byte()); break;
      case 2: w.float32(number, (in.byte() - 128) / 16.0); break;
      default: w.bytes(number, in.bytes()); break;
    }
  }
  std::vector<touch::HIDFinger> fingers(in.byte() % 4);
  for (auto& f : fingers) {
    f.id = in.byte();
    f.x = unitFrom(in), f.y = unitFrom(in), f.majorRadius = unitFrom(in) * 8, f.minorRadius = unitFrom(in) * 8;
    f.resting = in.byte() & 1;
  }
  uint64_t stamp = 0;
  for (int i = 0; i < 5; ++i) stamp = stamp << 8 | in.byte();
  w.bytes(touch::kFieldHIDEventData, touch::makeHIDFingerData(stamp, fingers));
  std::vector<uint8_t> data = w.data();
  const size_t at = (in.byte() << 8 | in.byte()) % data.size();
  data[at] ^= in.byte();
  const size_t cut = in.byte();
  data.resize(data.size() - std::min(cut, data.size()));
  return data;
}

void putTime(std::vector<uint8_t>& packet, uint64_t time) {
  packet.resize(8);
  std::memcpy(packet.data(), &time, 8);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    corv::setTraceSink([](std::string_view, int, std::string_view) {});
    return true;
  }();
  (void)quiet;
  FuzzBytes in(data, size);
  const uint8_t flags = in.byte();
  touch::GestureLogHeader header;
  header.deviceName = in.text();
  for (int n = in.byte() % 4; n > 0; --n) {
    const std::string key = in.text();
    header.uiSettings.set(key, plist::Value(in.text()));
  }
  for (int n = in.byte() % 3; n > 0; --n) header.daemonSettings.set(in.text(), plist::Value(int64_t{in.byte()}));
  std::string out;
  touch::writeGestureLogHeader(header, out);
  touch::GestureLogBodyWriter body(flags & 1, uint64_t{in.byte()} * 1000000000);
  std::vector<uint8_t> packet;
  if (flags & 2) {
    // The playback offset and a report's time: the body starts at the first packet.
    putTime(packet, uint64_t{in.byte()} * 1000000);
    body.packet(touch::kPacketTimeStamp, packet, out);
    putTime(packet, uint64_t{in.byte()} * 1000000 + 1000000000);
    body.packet(touch::kPacketTimeStamp, packet, out);
  }
  while (in.remaining()) {
    const uint8_t kind = in.byte();
    if (kind >= 0xF0) {
      body.packet(touch::kPacketAction, eventFrom(in), out);
    } else if (kind >= 0xE0 && kind < 0xE8) {
      putTime(packet, uint64_t{in.byte()} * 1000000 + 1000000000);
      body.packet(kind & 1 ? touch::kPacketEventTime : touch::kPacketTimeStamp, packet, out);
    } else {
      body.packet(kind % 12, in.bytes(), out);
    }
  }
  out += "</source>\n";
  touchlogfuzz::checkLog(out);
  return 0;
}
