#pragma once
// The protocol side of a simulated receiver: a register file answering Vextor 1.0
// register commands, N pairing slots of simulated devices, the receiver's notifications
// on demand, and forwarding of Vextor 2.0 messages to the device in a slot. No I/O and no
// timing: `handle` returns the reports the receiver sends for one host report, in order
// (ReceiverLink carries them over the report socket).
//
// Registers, one handler each (table in SimulatedReceiver.cpp):
//   0x00  short r/w  notification flags; bit 0x08 of byte 1 is "software present"
//   0x02  short r/w  read: paired count, free slots; write 0x02: acknowledged, and one 0x41
//                    per paired device (in the order setLinkAnswers gives)
//   0x03  short r/w  configuration-pending bits
//   0xB2  short w    0x01/0x07 open lock, 0x02 close lock, 0x03 unpair device index
//   0xB3  long r     activity counters
//   0xB5  long r     pages 0x20+slot pairing info, 0x30+slot serial, 0x40+slot name,
//                    0x51+slot BleTorv pairing info, 0x61+slot BleTorv name (part in byte 5)
//   0xC0  short r/w  BleTorv discovery status / start discovery
//   0xC1  long w     BleTorv pair (0x01), cancel (0x02), unpair (0x03)
//   0xF1  short r    firmware version: p0 = 1 -> 1, major, minor; p0 = 2 -> 2, build (2)
//   0xF0-0xFB        firmware update, firmware info, session, password, feature mask, id
// Anything else gets the error reply "invalid address"; a wrong sub-id "invalid sub-id".

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Simulator/ReceiverLayout.h"
#include "Simulator/VextorDevice.h"

namespace sim {

class SimulatedReceiver {
 public:
  struct PairedDevice {
    uint16_t productId = 0;
    uint8_t deviceType = 2;    // bits 0-3 of the connection notification's byte 4
    uint8_t protocolType = 4;  // byte 3 of the connection notification
    std::string name;
    uint32_t serial = 0;
    std::array<uint8_t, 6> address{};  // least significant first
    bool linkUp = true;
    // The Vextor 2.0 device behind the slot; null for a device that answers nothing.
    std::shared_ptr<VextorDevice> device;
  };

  // A device that shows up in a BleTorv discovery and can then be paired.
  struct Discoverable {
    PairedDevice device;
    std::vector<uint8_t> passKey;  // shown with a pass-key display notification when paired
  };

  explicit SimulatedReceiver(unsigned slotCount, bool bleTorv = false);

  unsigned slotCount() const { return slotCount_; }
  bool bleTorv() const { return bleTorv_; }

  // Slots (no notification is sent: use the notification builders).
  void pair(unsigned slot, PairedDevice device);
  void unpairSlot(unsigned slot);
  std::optional<PairedDevice> slot(unsigned slot) const;
  void setLinkUp(unsigned slot, bool up);
  void addDiscoverable(Discoverable device);

  // The reports sent for one host report, in order. Register commands get their reply
  // (preceded by the notifications they cause); Vextor 2.0 requests under a slot's device
  // index are answered by the slot's device, with that index.
  std::vector<Bytes> handle(std::span<const uint8_t> report);

  // Another program writes register 0x00: the value is stored and the acknowledgement
  // (every program sees it) is returned.
  Bytes foreignRegisterZeroWrite(uint8_t b0, uint8_t b1, uint8_t b2);
  std::array<uint8_t, 3> registerValue(uint8_t reg) const;
  bool softwarePresent() const;
  bool lockOpen() const;

  // Enumeration hooks: the next n arrival reports of a connection-state write are dropped,
  // resp. sent twice.
  void dropNextArrivals(int n);
  void duplicateNextArrivals(int n);
  // A receiver that answers every connection-state write with each paired device's link
  // gone and back: a disconnection, then the device's current link.
  void answerLinkRequestsWithAFlap(bool flap);
  // The order in which the receiver answers a request to report its devices (the write of
  // 0x02 to the connection-state register), which the link that serves it keeps: first
  // the acknowledgement, the reports a little later (as a receiver does, the default); the
  // reports, then the acknowledgement; both only after the host's request has timed out;
  // the reports and no acknowledgement at all. `handle` gives the reports, then the
  // acknowledgement, whatever the order.
  enum class LinkAnswers { kReplyFirst, kReportsFirst, kAfterTimeout, kNoReply };
  void setLinkAnswers(LinkAnswers order);
  LinkAnswers linkAnswers() const;
  // Whether the host report asks the receiver to report its devices.
  static bool asksForTheLinks(std::span<const uint8_t> report);
  // The reports of such a request, one per paired device, as the slots are now (the link
  // builds those it sends after the acknowledgement when they leave, as a receiver reports
  // the links of that moment; the enumeration hooks above apply to each set built).
  std::vector<Bytes> linkReports();
  // A receiver that cannot be enumerated: the next `times` reads of the connection state
  // (the first step of every enumeration) are refused with "request unavailable";
  // kEveryTime refuses every one of them, 0 answers them again.
  static constexpr int kEveryTime = -1;
  void refuseEnumerations(int times);
  // A receiver short of resources: the next `times` reads of the activity counters are
  // refused with "resource error", which the host tries again.
  void refuseActivityReads(int times);
  int activityReadsRefusedLeft() const;
  // How many reads of the activity counters were answered.
  int activityReads() const;
  // The activity counter reported for a slot (by default 1 while its link is up, else 0).
  void setActivityCounter(unsigned slot, uint8_t counter);
  // Every host report received, in order.
  std::vector<Bytes> received() const;

  // Notifications on demand.
  Bytes connectionNotification(unsigned slot) const;  // link state as stored
  Bytes unpairedNotification(unsigned slot) const;
  Bytes lockingNotification(bool open, uint8_t error = 0) const;
  Bytes passKeyDisplayNotification(const std::array<uint8_t, 6>& address, std::span<const uint8_t> passKey) const;
  Bytes passKeyEntryNotification(const std::array<uint8_t, 6>& address, uint8_t code) const;
  // Part 0 and the name parts of one discovered device.
  std::vector<Bytes> discoveryNotifications(uint16_t counter, const PairedDevice& device, bool recovery) const;
  Bytes discoveryStatusNotification(uint8_t state, uint8_t error = 0) const;
  Bytes pairingStatusNotification(const std::array<uint8_t, 6>& address, uint8_t deviceIndex, uint8_t state,
                                  uint8_t error = 0) const;
  Bytes dfuControlTimeoutNotification() const;

  struct Request;
  using Handler = std::vector<Bytes> (SimulatedReceiver::*)(const Request&);

 private:
  struct RegisterRow {
    uint8_t reg;
    uint8_t subId;
    Handler handler;
  };
  static std::span<const RegisterRow> registerTable();

  std::vector<Bytes> onFlags(const Request&);
  std::vector<Bytes> onConnectionState(const Request&);
  std::vector<Bytes> onPlainRegister(const Request&);
  std::vector<Bytes> onPairingControl(const Request&);
  std::vector<Bytes> onActivity(const Request&);
  std::vector<Bytes> onPairingInfo(const Request&);
  std::vector<Bytes> onBleTorvDiscovery(const Request&);
  std::vector<Bytes> onBleTorvPairing(const Request&);
  std::vector<Bytes> onEnterDfu(const Request&);
  std::vector<Bytes> onFirmwareVersion(const Request&);
  std::vector<Bytes> onFirmwareInfo(const Request&);
  std::vector<Bytes> onLongRegister(const Request&);

  std::vector<Bytes> forward(unsigned slot, std::span<const uint8_t> report);
  Bytes errorReply(std::span<const uint8_t> request, vxr10::Error error) const;
  unsigned pairedCount() const;
  Bytes connectionNotificationLocked(unsigned slot) const;
  std::vector<Bytes> linkReportsLocked();

  const unsigned slotCount_;
  const bool bleTorv_;
  mutable std::mutex mutex_;  // guards what follows
  std::vector<std::optional<PairedDevice>> slots_;
  std::map<uint8_t, std::array<uint8_t, 3>> shortRegisters_;
  std::map<uint8_t, std::array<uint8_t, 16>> longRegisters_;
  std::vector<Discoverable> discoverable_;
  std::vector<Bytes> received_;
  bool lockOpen_ = false;
  int dropArrivals_ = 0;
  int duplicateArrivals_ = 0;
  bool flapInAnswers_ = false;
  LinkAnswers linkAnswers_ = LinkAnswers::kReplyFirst;
  int refusedEnumerations_ = 0;  // kEveryTime: all
  int refusedActivityReads_ = 0;
  int activityReads_ = 0;
  std::map<unsigned, uint8_t> activityCounters_;  // slots whose counter was set
};

}  // namespace sim
