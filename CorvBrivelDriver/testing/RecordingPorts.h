#pragma once
// Recording doubles of the drivers' ports: each keeps what it was given, in order.

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "CorvBrivelDriver/layouts/ByteOrder.h"
#include "CorvBrivelDriver/layouts/EventRecord.h"
#include "CorvBrivelDriver/ports/DriverLog.h"
#include "CorvBrivelDriver/ports/HidEventSink.h"
#include "CorvBrivelDriver/ports/PassOn.h"
#include "CorvBrivelDriver/ports/RecordSink.h"
#include "CorvBrivelDriver/ports/ReportOutput.h"
#include "CorvBrivelDriver/ports/UsbVendorRequest.h"
#include "CorvBrivelDriver/ports/VirtualHidDevice.h"
#include "CorvBrivelDriver/ports/VirtualHidDeviceFactory.h"

namespace corvdrv::testing {

using Bytes = std::vector<uint8_t>;

struct RecordingEvents final : HidEventSink {
  struct Key {
    uint32_t page, usage;
    bool down;
    bool operator==(const Key&) const = default;
  };
  struct Pointer {
    int32_t dx, dy;
    uint32_t buttons;
    bool operator==(const Pointer&) const = default;
  };
  struct Scroll {
    int32_t vertical, horizontal, third;
    uint32_t options;
    bool accelerate;
    bool operator==(const Scroll&) const = default;
  };
  std::vector<Key> keys;
  std::vector<Pointer> pointers;
  std::vector<Scroll> scrolls;

  void dispatchKeyboardEvent(uint64_t, uint32_t page, uint32_t usage, bool down) override {
    keys.push_back({page, usage, down});
  }
  void dispatchRelativePointerEvent(uint64_t, int32_t dx, int32_t dy, uint32_t buttons) override {
    pointers.push_back({dx, dy, buttons});
  }
  void dispatchRelativeScrollWheelEvent(uint64_t, int32_t v, int32_t h, int32_t z, uint32_t options,
                                        bool accelerate) override {
    scrolls.push_back({v, h, z, options, accelerate});
  }
  void clear() { keys.clear(), pointers.clear(), scrolls.clear(); }
};

struct RecordingPassOn final : PassOn {
  std::vector<Bytes> reports;
  void handleReport(uint64_t, std::span<const uint8_t> report) override { reports.emplace_back(report.begin(), report.end()); }
};

struct RecordingOutput final : ReportOutput {
  std::vector<Bytes> reports;
  IOReturn result = kIOReturnSuccess;
  IOReturn setReport(std::span<const uint8_t> report) override {
    reports.emplace_back(report.begin(), report.end());
    return result;
  }
};

struct RecordingRecords final : RecordSink {
  std::vector<EventRecord> records;
  void complete(IOReturn status, std::span<const uint64_t> words) override {
    if (status != kIOReturnSuccess || words.size() != 7) return;
    EventRecord r{};
    std::memcpy(r.data(), words.data(), r.size());
    records.push_back(r);
  }
  uint32_t type(size_t i) const { return getLE<uint32_t>(records.at(i).data()); }
  std::vector<uint32_t> types() const {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < records.size(); ++i) out.push_back(type(i));
    return out;
  }
};

struct RecordingLog final : DriverLog {
  std::vector<std::string> lines;
  void write(std::string_view line) override { lines.emplace_back(line); }
};

struct RecordingVirtualHid final : VirtualHidDevice {
  std::vector<Bytes> reports;
  void postInputReport(uint64_t, std::span<const uint8_t> report) override {
    reports.emplace_back(report.begin(), report.end());
  }
};

// Publishes recording virtual devices and keeps them by device index (the last one
// published for an index), also after their owner let them go.
struct RecordingVirtualHidFactory final : VirtualHidDeviceFactory {
  struct Published final : VirtualHidDevice {
    explicit Published(std::shared_ptr<RecordingVirtualHid> r) : recording(std::move(r)) {}
    void postInputReport(uint64_t t, std::span<const uint8_t> report) override { recording->postInputReport(t, report); }
    std::shared_ptr<RecordingVirtualHid> recording;
  };
  std::map<uint8_t, std::shared_ptr<RecordingVirtualHid>> devices;
  size_t created = 0;
  bool refuse = false;
  std::unique_ptr<VirtualHidDevice> createVirtualHidDevice(uint8_t index, std::span<const uint8_t>) override {
    if (refuse) return nullptr;
    ++created;
    devices[index] = std::make_shared<RecordingVirtualHid>();
    return std::make_unique<Published>(devices[index]);
  }
  const std::vector<Bytes>& reports(uint8_t index) {
    static const std::vector<Bytes> none;
    auto it = devices.find(index);
    return it == devices.end() ? none : it->second->reports;
  }
};

struct RecordingUsbRequests final : UsbVendorRequest {
  struct Request {
    uint8_t type, request;
    uint16_t value, index, length;
    bool operator==(const Request&) const = default;
  };
  std::vector<Request> requests;
  IOReturn deviceRequest(uint8_t type, uint8_t request, uint16_t value, uint16_t index, uint16_t length) override {
    requests.push_back({type, request, value, index, length});
    return kIOReturnSuccess;
  }
};

}  // namespace corvdrv::testing
