#pragma once
// A HID bus that reports pieces or hides pairing, for tests of the filter busses over the
// simulated back end: it stands on another bus (the HID bus serving simulated devices) and
// gives each device the piece attributes the test set for its path (bit, expected mask,
// common ancestor, write limit); devices without an entry keep the defaults and are whole
// on their own. `reportsPieces` and the Bluetooth busses it names as hiding its devices'
// pairing are what the device manager asks.
//
// Each device beneath is wrapped once, so its plug and unplug carry the same object. Events
// of the bus beneath are handed on at once on the thread that delivers them.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/AdapterDevice.h"
#include "CrossPlatform/vurov/Source/IHardwareBus.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov::testing {

struct PieceAttributes {
  int bit = 2;
  int expectedMask = 2;
  std::string commonAncestor;  // empty: the device's own path
  int writeLimit = 20;
};

class PieceDevice : public AdapterDevice {
 public:
  PieceDevice(std::shared_ptr<IHardwareDevice> device, PieceAttributes piece, std::weak_ptr<IHardwareBus> bus)
      : AdapterDevice(std::move(device)), piece_(std::move(piece)), bus_(std::move(bus)) {}
  std::shared_ptr<IHardwareBus> bus() override { return bus_.lock(); }
  std::string common_ancestor() override { return piece_.commonAncestor.empty() ? path() : piece_.commonAncestor; }
  int this_piece() override { return piece_.bit; }
  int expected_piece_mask() override { return piece_.expectedMask; }
  int piece_max_write_size() override { return piece_.writeLimit; }

 private:
  const PieceAttributes piece_;
  const std::weak_ptr<IHardwareBus> bus_;
};

class PieceBus : public IHardwareBus,
                 public Subscriber<IIHardwareBus::PlugUnplug>,
                 public std::enable_shared_from_this<PieceBus> {
 public:
  PieceBus(std::shared_ptr<IHardwareBus> beneath, std::map<std::string, PieceAttributes> pieces, bool reportsPieces = true,
           std::vector<std::shared_ptr<IBluetoothBus>> hidingPairing = {})
      : beneath_(std::move(beneath)),
        pieces_(std::move(pieces)),
        reportsPieces_(reportsPieces),
        hidingPairing_(std::move(hidingPairing)) {
    share_internal_job_queue(beneath_->internal_job_queue());
  }

  std::vector<std::shared_ptr<IHardwareDevice>> devices() override {
    follow();
    std::vector<std::shared_ptr<IHardwareDevice>> list;
    for (const auto& device : beneath_->devices()) list.push_back(wrapped(device));
    return list;
  }
  future<void> enumerate_devices() override { return beneath_->enumerate_devices(); }
  bool reports_pieces() override { return reportsPieces_; }
  std::vector<std::shared_ptr<IBluetoothBus>> hides_pairing() override { return hidingPairing_; }
  void persistent_data_directory(std::string directory) override { beneath_->persistent_data_directory(directory); }
  void refresh() override { beneath_->refresh(); }

  void on_subscribe(IIHardwareBus::PlugUnplug*) override { follow(); }
  void onPlug(std::shared_ptr<IHardwareDevice> device) override {
    auto piece = wrapped(device);
    produce([piece](IIHardwareBus::PlugUnplug* s) { s->onPlug(piece); }, "PieceBus::PlugUnplug::onPlug");
  }
  void onUnplug(std::shared_ptr<IHardwareDevice> device) override {
    std::shared_ptr<IHardwareDevice> piece;
    {
      std::lock_guard lock(mutex_);
      auto found = wrapped_.find(device.get());
      if (found == wrapped_.end()) return;
      piece = found->second;
      wrapped_.erase(found);
    }
    produce([piece](IIHardwareBus::PlugUnplug* s) { s->onUnplug(piece); }, "PieceBus::PlugUnplug::onUnplug");
  }
  void onPowerChange(bool standBy) override {
    produce([standBy](IIHardwareBus::PlugUnplug* s) { s->onPowerChange(standBy); }, "PieceBus::PlugUnplug::onPowerChange");
  }

 private:
  void follow() {
    Subscriber<IIHardwareBus::PlugUnplug>::subscribe(beneath_,
                                                     weak_executor(immediate(), std::weak_ptr<void>(weak_from_this())));
  }
  std::shared_ptr<IHardwareDevice> wrapped(const std::shared_ptr<IHardwareDevice>& device) {
    std::lock_guard lock(mutex_);
    auto& piece = wrapped_[device.get()];
    if (!piece) {
      auto attributes = pieces_.find(device->path());
      piece = std::make_shared<PieceDevice>(device, attributes == pieces_.end() ? PieceAttributes{} : attributes->second,
                                            weak_from_this());
    }
    return piece;
  }

  const std::shared_ptr<IHardwareBus> beneath_;
  const std::map<std::string, PieceAttributes> pieces_;
  const bool reportsPieces_;
  const std::vector<std::shared_ptr<IBluetoothBus>> hidingPairing_;
  std::mutex mutex_;
  std::map<IHardwareDevice*, std::shared_ptr<IHardwareDevice>> wrapped_;
};

}  // namespace vurov::testing
