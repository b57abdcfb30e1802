#pragma once
// A Bluetooth back end for tests of the pairing layers: a bus with its radios and the
// Bluetooth device paired on each device path, and device objects whose connection, radio,
// pairings, bus type and name the test sets, and whose events the test raises. Every method
// may be called from any thread.

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "CrossPlatform/vurov/Source/IBluetoothBus.h"

namespace vurov::testing {

class FakeBluetoothDevice : public IBluetoothDevice {
 public:
  FakeBluetoothDevice(std::string path, BusType type, std::string name = {})
      : path_(std::move(path)), type_(type), name_(std::move(name)) {}

  // ---- IIBluetoothDevice ----
  bool connected() override {
    std::lock_guard lock(mutex_);
    return connected_;
  }
  std::string connected_radio(std::string, BusType) override {
    std::lock_guard lock(mutex_);
    return radio_;
  }
  // Paired on "unknown" (a radio not learnt yet) means paired on any radio.
  bool paired_on_radio(std::string radio) override {
    std::lock_guard lock(mutex_);
    if (radio == IIBluetoothBus::unknown_radio) return !paired_.empty();
    return paired_.count(radio) != 0;
  }
  BusType bus_type() override { return type_; }
  std::string name() override {
    std::lock_guard lock(mutex_);
    return name_;
  }
  bool verify_connection_following_timeout() override {
    std::lock_guard lock(mutex_);
    return survivesTimeout_;
  }
  std::string path() override { return path_; }

  // ---- the test's side: state only, no events ----
  void setConnected(bool connected, std::string radio = {}) {
    std::lock_guard lock(mutex_);
    connected_ = connected;
    if (!radio.empty()) radio_ = std::move(radio);
  }
  void setPaired(const std::string& radio, bool paired) {
    std::lock_guard lock(mutex_);
    if (paired)
      paired_.insert(radio);
    else
      paired_.erase(radio);
  }
  void setName(std::string name) {
    std::lock_guard lock(mutex_);
    name_ = std::move(name);
  }
  void setSurvivesTimeout(bool survives) {
    std::lock_guard lock(mutex_);
    survivesTimeout_ = survives;
  }

  // ---- the test's side: state and the event that tells it ----
  void connect(const std::string& radio) {
    setConnected(true, radio);
    setPaired(radio, true);
    Producer<BtConnect>::produce([radio](BtConnect* s) { s->onBtConnect(radio); }, "FakeBluetoothDevice::onBtConnect");
  }
  void disconnect() {
    setConnected(false);
    Producer<BtConnect>::produce([](BtConnect* s) { s->onBtDisconnect(); }, "FakeBluetoothDevice::onBtDisconnect");
  }
  void resolvePairing(const std::string& radio) {
    setPaired(radio, true);
    Producer<BtConnect>::produce([radio](BtConnect* s) { s->onBtPairingResolve(radio); },
                                 "FakeBluetoothDevice::onBtPairingResolve");
  }
  void fastConnect(const std::string& radio) {
    Producer<BtFastConnect>::produce([radio](BtFastConnect* s) { s->onBtFastConnect(radio); },
                                     "FakeBluetoothDevice::onBtFastConnect");
  }
  void fastDisconnect() {
    Producer<BtFastConnect>::produce([](BtFastConnect* s) { s->onBtFastDisconnect(); },
                                     "FakeBluetoothDevice::onBtFastDisconnect");
  }
  void unpair(const std::string& radio) {
    setPaired(radio, false);
    Producer<BtUnpair>::produce([radio](BtUnpair* s) { s->onBtUnpair(radio); }, "FakeBluetoothDevice::onBtUnpair");
  }

 private:
  const std::string path_;
  const BusType type_;
  std::mutex mutex_;
  std::string name_;
  bool connected_ = false;
  std::string radio_;
  std::set<std::string> paired_;
  bool survivesTimeout_ = true;
};

class FakeBluetoothBus : public IBluetoothBus {
 public:
  std::shared_ptr<IBluetoothDevice> device_paired_on_path(std::string path) override {
    std::lock_guard lock(mutex_);
    auto found = paired_.find(path);
    return found == paired_.end() ? nullptr : found->second;
  }

  // The device paired on a device path; null forgets the path.
  void pair(const std::string& path, std::shared_ptr<IBluetoothDevice> device) {
    std::lock_guard lock(mutex_);
    if (device)
      paired_[path] = std::move(device);
    else
      paired_.erase(path);
  }
  void radioArrives(const std::string& radio) {
    produce([radio](RadioArrivalRemovalExternal* s) { s->onRadioArrival(radio); }, "FakeBluetoothBus::onRadioArrival");
  }
  void radioLeaves(const std::string& radio) {
    produce([radio](RadioArrivalRemovalExternal* s) { s->onRadioRemoval(radio); }, "FakeBluetoothBus::onRadioRemoval");
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<IBluetoothDevice>> paired_;
};

}  // namespace vurov::testing
