#pragma once
// Device objects over the HID layer and the simulator, for the discovery and operation
// tests: a simulated device with firmware information, configuration cookie and further
// features; its received reports are the recorded traffic.

#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/AdapterDevice.h"
#include "CrossPlatform/vurov/Source/Device.h"
#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/SelfEndingThreads.h"
#include "CrossPlatform/vurov/Source/MacOS/tests/BusFixture.h"
#include "CrossPlatform/vurov/tests/DeviceEnding.h"
#include "Simulator/ConfigChangeFeature.h"
#include "Simulator/FirmwareInfoFeature.h"
#include "Simulator/WirelessStatusFeature.h"
#include "testing/Patience.h"

namespace vurov::testing {

// A device reached through a Tavrin receiver, as far as discovery can tell: the bus type.
class TavrinLikeDevice : public AdapterDevice {
 public:
  using AdapterDevice::AdapterDevice;
  BusType bus_type() override { return BusType::Tavrin; }
};

// Firmware whose active main firmware is entity `active` of `count` entities.
inline sim::FirmwareIdentity firmwareActiveAt(unsigned active, unsigned count, uint16_t version = 0x1204) {
  sim::FirmwareIdentity id = sim::typicalFirmware();
  id.entities.clear();
  for (unsigned e = 0; e < count; ++e) {
    const bool is_active = e == active;
    id.entities.push_back({static_cast<uint8_t>(is_active ? 0 : 1), is_active ? "MPM" : "BOT",
                           static_cast<uint16_t>(is_active ? version : 0x0100 + e), 0x0033,
                           static_cast<uint8_t>(is_active ? 0x01 : 0x00), {}});
  }
  return id;
}

// A feature without functions of a given id.
inline sim::VextorFeature plainFeature(uint16_t id, uint8_t version = 0) { return sim::VextorFeature{id, 0, version, {}}; }

class DeviceRig : public BusFixture {
 protected:
  struct Model {
    std::shared_ptr<sim::VextorDevice> device = std::make_shared<sim::VextorDevice>();
    std::shared_ptr<sim::FirmwareInfoState> firmware;
    std::shared_ptr<sim::CookieStore> cookies = std::make_shared<sim::CookieStore>();
    uint8_t firmwareIndex = 0;
    uint8_t cookieIndex = 0;
  };

  void SetUp() override {
    BusFixture::SetUp();
    char pattern[] = "/tmp/corvane-device-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    cacheDir = std::string(pattern) + "/";
  }
  void TearDown() override {
    // Every device must have ended before the test's services go.
    EXPECT_TRUE(uninitAndAwaitEnd(made));
    // A device ended on its write thread is still finishing its teardown there (its last
    // cache write into cacheDir) when its last reference is gone.
    EXPECT_TRUE(self_ending_threads::wait_until_none(corv::testing::patience()));
    BusFixture::TearDown();
    std::filesystem::remove_all(cacheDir);
  }

  // The model: root, feature set, firmware information (0x0003, `fwVersion`), the extra
  // features and, unless `withCookie` is false, configuration change (0x0020).
  Model& model(sim::FirmwareIdentity identity, std::vector<sim::VextorFeature> extra = {}, uint8_t fwVersion = 1,
               bool withCookie = true) {
    auto& m = models.emplace_back();
    m.firmware = std::make_shared<sim::FirmwareInfoState>(std::move(identity));
    m.firmwareIndex = m.device->addFeature(sim::firmwareInfoFeature(m.firmware, fwVersion));
    if (withCookie) m.cookieIndex = m.device->addFeature(sim::configChangeFeature(m.cookies));
    for (auto& f : extra) m.device->addFeature(std::move(f));
    return m;
  }

  sim::SimulatedDevice& serve(Model& m, const std::string& path = "sim:usb-1") {
    simulated.push_back(sim::SimulatedDevice::attach(backend, sim::usbDevice(path, 0xC33A), simLoop, m.device));
    if (!bus) startBus();
    return *simulated.back();
  }

  // A device object over the simulated device at `path` (a Tavrin-like one on request),
  // reading its cache from the test's directory.
  std::shared_ptr<Device> device(const std::string& path = "sim:usb-1", bool tavrin = false) {
    std::shared_ptr<IHardwareDevice> hw = known(path);
    EXPECT_TRUE(hw);
    if (tavrin) hw = std::make_shared<TavrinLikeDevice>(hw);
    auto made_device = Device::CreateDevice(manager, hw, 0xB);
    made_device->engine().set_retry_delay([](int) { return 0u; });
    made_device->engine().set_random([](uint32_t lo, uint32_t) { return lo; });
    made_device->persistent_data_directory(cacheDir);
    made.push_back(made_device);
    return made_device;
  }

  // Releases a device object made by device() and waits until it has ended: its write
  // thread may still hold it for a moment, finishing the request whose answer the test
  // already has.
  void release(std::shared_ptr<Device>& d) {
    d->uninitDevice();
    made.erase(std::remove(made.begin(), made.end(), d), made.end());
    std::weak_ptr<Device> gone = d;
    d.reset();
    EXPECT_TRUE(eventually([&] { return gone.expired(); })) << "the released device never ended";
  }

  static size_t traffic(sim::SimulatedDevice& s) { return s.received().size(); }

  // The reports received from `from` on, each as "<feature index>/<function> <params>".
  static std::vector<std::string> wire(sim::SimulatedDevice& s, size_t from = 0) {
    std::vector<std::string> out;
    const auto received = s.received();
    for (size_t i = from; i < received.size(); ++i) {
      const Bytes& r = received[i].report;
      char text[32];
      std::snprintf(text, sizeof text, "%u/%u %02x%02x%02x", r[2], r[3] >> 4, r[4], r[5], r[6]);
      out.push_back(text);
    }
    return out;
  }

  // Waits (at most thirty seconds) until another thread made `pred` true.
  template <class Pred>
  static bool eventually(Pred pred) {
    const auto end = std::chrono::steady_clock::now() + corv::testing::patience();
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return pred();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  static ErrorCode codeOf(const std::function<void()>& call) {
    clear_last_error();
    call();
    return errcode;
  }

  std::string cacheDir;
  std::deque<Model> models;
  std::vector<std::shared_ptr<Device>> made;
};

}  // namespace vurov::testing
