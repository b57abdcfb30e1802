/*
 * Answers reports written to a simulated receiver with the list of reports to send back, in order.
 * handle() records the report, then either forwards it to the model of a paired device or looks up
 * its register and sub-id in a table of handlers. The handlers read and change the slots, register
 * values and test counters, which mutex_ guards; they lock it themselves, so handle() calls them
 * with it released. Methods ending in Locked, and pairedCount(), expect the caller to hold it. The
 * notification builders only make bytes, so a caller must still deliver what they return.
 */
#include "Simulator/SimulatedReceiver.h"

#include <algorithm>

namespace sim {

using namespace vxr10;

// A view of the report being handled, valid only while the caller's bytes are. The index, sub-id
// and register accessors do not check the size; handle() turns short reports away first. param(0)
// is byte 4, and a parameter past the end reads as 0, so handlers can ask for more than a short
// report carries.
struct SimulatedReceiver::Request {
  std::span<const uint8_t> bytes;
  uint8_t index() const { return bytes[1]; }
  uint8_t subId() const { return bytes[2]; }
  uint8_t reg() const { return bytes[3]; }
  uint8_t param(size_t i) const { return 4 + i < bytes.size() ? bytes[4 + i] : 0; }
  bool isRead() const { return subId() == kReadShort || subId() == kReadLong; }
};

namespace {

// Seven bytes: a four-byte header, then three payload bytes that default to zero.
Bytes short_report(uint8_t index, uint8_t subId, uint8_t reg, uint8_t b0 = 0, uint8_t b1 = 0, uint8_t b2 = 0) {
  return Bytes{kShortId, index, subId, reg, b0, b1, b2};
}

// The payload starts at byte 4 and is zero until the caller fills it, so unused trailing bytes go
// out as zeros.
Bytes long_report(uint8_t index, uint8_t subId, uint8_t reg) {
  Bytes r(kLongSize, 0);
  r[0] = kLongId;
  r[1] = index;
  r[2] = subId;
  r[3] = reg;
  return r;
}

// The acknowledgement of a write: bytes 1-3 as in the request.
Bytes write_ack(const SimulatedReceiver::Request& request) {
  // The acknowledgement is a short report even when the write was long, and it does not echo the
  // written values.
  return short_report(request.index(), request.bytes[2] == kWriteLong ? kWriteLong : kWriteShort, request.reg());
}

// The caller must leave six bytes of room from `at`; nothing is checked here.
void put_address(Bytes& r, size_t at, const std::array<uint8_t, 6>& address) {
  std::copy(address.begin(), address.end(), r.begin() + static_cast<ptrdiff_t>(at));
}

}  // namespace

// One row per register and sub-id it accepts.
std::span<const SimulatedReceiver::RegisterRow> SimulatedReceiver::registerTable() {
  // handle() scans these rows in order and runs the first that matches both register and sub-id. A
  // register that appears here, but not with the requested sub-id, gets a different error from one
  // that is absent, so removing a register's last row changes its error code too.
  static const RegisterRow kRegisterTable[] = {
    {kNotificationFlags, kReadShort, &SimulatedReceiver::onFlags},
    {kNotificationFlags, kWriteShort, &SimulatedReceiver::onFlags},
    {kConnectionState, kReadShort, &SimulatedReceiver::onConnectionState},
    {kConnectionState, kWriteShort, &SimulatedReceiver::onConnectionState},
    {kConfigPending, kReadShort, &SimulatedReceiver::onPlainRegister},
    {kConfigPending, kWriteShort, &SimulatedReceiver::onPlainRegister},
    {kPairingControl, kWriteShort, &SimulatedReceiver::onPairingControl},
    {kActivity, kReadLong, &SimulatedReceiver::onActivity},
    {kPairingInfo, kReadLong, &SimulatedReceiver::onPairingInfo},
    {kBleTorvDiscovery, kReadShort, &SimulatedReceiver::onBleTorvDiscovery},
    {kBleTorvDiscovery, kWriteShort, &SimulatedReceiver::onBleTorvDiscovery},
    {kBleTorvPairing, kWriteLong, &SimulatedReceiver::onBleTorvPairing},
    {kEnterDfu, kWriteShort, &SimulatedReceiver::onEnterDfu},
    {kFirmwareVersion, kReadShort, &SimulatedReceiver::onFirmwareVersion},
    {kFirmwareInfo, kReadLong, &SimulatedReceiver::onFirmwareInfo},
    {kDfuControl, kReadLong, &SimulatedReceiver::onLongRegister},
    {kDfuControl, kWriteLong, &SimulatedReceiver::onLongRegister},
    {kSession, kWriteLong, &SimulatedReceiver::onLongRegister},
    {kPassword0, kWriteLong, &SimulatedReceiver::onLongRegister},
    {kFeatureMask, kReadShort, &SimulatedReceiver::onPlainRegister},
    {kFeatureMask, kWriteShort, &SimulatedReceiver::onPlainRegister},
    {kFeatureEnable, kWriteShort, &SimulatedReceiver::onPlainRegister},
    {kUniqueId, kReadLong, &SimulatedReceiver::onLongRegister},
  };
  return kRegisterTable;
}

// The count is clamped before the slots are sized: 0 becomes 1 and 20 becomes 15. It bounds the
// slot checks in the other methods.
SimulatedReceiver::SimulatedReceiver(unsigned slotCount, bool bleTorv)
    : slotCount_(std::clamp(slotCount, 1u, 15u)), bleTorv_(bleTorv), slots_(slotCount_) {
  shortRegisters_[kFeatureMask] = {0x00, 0x00, 0x00};
  longRegisters_[kUniqueId] = {0x5A, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
}

// Slots count from 0 here, while device indexes in reports count from 1. An occupied slot is
// overwritten and an out-of-range one ignored. No notification results; the caller builds one with
// connectionNotification().
void SimulatedReceiver::pair(unsigned slot, PairedDevice device) {
  std::lock_guard lock(mutex_);
  if (slot < slotCount_) slots_[slot] = std::move(device);
}

void SimulatedReceiver::unpairSlot(unsigned slot) {
  std::lock_guard lock(mutex_);
  if (slot < slotCount_) slots_[slot].reset();
}

// Returns a copy, so later changes to the slot do not show in it. An empty slot and one out of
// range both give nullopt.
std::optional<SimulatedReceiver::PairedDevice> SimulatedReceiver::slot(unsigned slot) const {
  std::lock_guard lock(mutex_);
  return slot < slotCount_ ? slots_[slot] : std::nullopt;
}

void SimulatedReceiver::setLinkUp(unsigned slot, bool up) {
  std::lock_guard lock(mutex_);
  if (slot < slotCount_ && slots_[slot]) slots_[slot]->linkUp = up;
}

void SimulatedReceiver::addDiscoverable(Discoverable device) {
  std::lock_guard lock(mutex_);
  discoverable_.push_back(std::move(device));
}

std::vector<Bytes> SimulatedReceiver::handle(std::span<const uint8_t> report) {
  {
    std::lock_guard lock(mutex_);
    // Recorded before any validation, so malformed reports appear in received() as well.
    received_.emplace_back(report.begin(), report.end());
  }
  // A report that is too short or has another report id gets silence, not an error. Passing this
  // test is what allows the header bytes to be read below.
  if (report.size() < kShortSize || (report[0] != kShortId && report[0] != kLongId)) return {};
  const uint8_t index = report[1];
  const uint8_t subId = report[2];
  // Sub-ids below kWriteShort sent to a device index are traffic for that device rather than
  // register access. Index 1 goes to slot 0; index 0, or one above the slot count, names no
  // device.
  if (index != kReceiverIndex && subId < kWriteShort) {
    if (index >= 1 && index <= slotCount_) return forward(index - 1u, report);
    return {errorReply(report, Error::UnknownDevice)};
  }
  // The same low sub-ids addressed to the receiver itself end here, along with those above
  // kReadLong.
  if (subId < kWriteShort || subId > kReadLong) return {errorReply(report, Error::InvalidSubid)};
  const Request request{report};
  // This must stay ahead of the index check below, which would refuse a device index.
  if (request.reg() == kEnterDfu) return onEnterDfu(request);  // addressed to a device index
  if (index != kReceiverIndex) return {errorReply(report, Error::InvalidValue)};
  bool knownRegister = false;
  for (const RegisterRow& row : registerTable()) {
    if (row.reg != request.reg()) continue;
    knownRegister = true;
    if (row.subId == subId) return (this->*row.handler)(request);
  }
  // Reading a register that has only a write row gives InvalidSubid; a register with no row at all
  // gives InvalidAddress.
  return {errorReply(report, knownRegister ? Error::InvalidSubid : Error::InvalidAddress)};
}

// Copies what it needs from the slot under the mutex, then calls the model without it. The
// shared_ptr copy keeps the model alive if the slot is unpaired meanwhile.
std::vector<Bytes> SimulatedReceiver::forward(unsigned slot, std::span<const uint8_t> report) {
  std::shared_ptr<VextorDevice> device;
  bool linkUp = false;
  {
    std::lock_guard lock(mutex_);
    if (!slots_[slot]) return {errorReply(report, Error::UnknownDevice)};
    device = slots_[slot]->device;
    linkUp = slots_[slot]->linkUp;
  }
  // The order of the checks decides the reply: an empty slot gives UnknownDevice, a paired device
  // with its link down gives ConnectFail, and a linked slot without a model stays silent.
  if (!linkUp) return {errorReply(report, Error::ConnectFail)};
  if (!device) return {};
  Bytes ownLink(report.begin(), report.end());
  // The model is addressed as if on its own link, and its answer is given the slot's index again.
  // A request to index 3 reaches slot 2 with kDeviceIndexOwnLink in byte 1, and the answer leaves
  // with 3.
  ownLink[1] = vextor::kDeviceIndexOwnLink;
  auto answer = device->handle(ownLink);
  if (!answer) return {};
  (*answer)[1] = static_cast<uint8_t>(slot + 1);
  return {*answer};
}

// Moves the request's sub-id and register one byte along to make room for kErrorReply, and puts
// the code in byte 5. The request must have at least four bytes.
Bytes SimulatedReceiver::errorReply(std::span<const uint8_t> request, Error error) const {
  return short_report(request[1], kErrorReply, request[2], request[3], static_cast<uint8_t>(error));
}

// Takes no lock: the caller must hold mutex_.
unsigned SimulatedReceiver::pairedCount() const {
  return static_cast<unsigned>(std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s.has_value(); }));
}

// Keeps the three written bytes and returns them on a read. softwarePresent() tests the second of
// them.
std::vector<Bytes> SimulatedReceiver::onFlags(const Request& request) {
  std::lock_guard lock(mutex_);
  auto& value = shortRegisters_[kNotificationFlags];
  if (request.isRead()) return {short_report(kReceiverIndex, kReadShort, kNotificationFlags, value[0], value[1], value[2])};
  value = {request.param(0), request.param(1), request.param(2)};
  return {write_ack(request)};
}

std::vector<Bytes> SimulatedReceiver::onConnectionState(const Request& request) {
  std::lock_guard lock(mutex_);
  const unsigned paired = pairedCount();
  // Only reads are refused. A positive count goes down with each refusal, while a negative one is
  // left alone and so refuses until refuseEnumerations() changes it.
  if (request.isRead() && refusedEnumerations_ != 0) {
    if (refusedEnumerations_ > 0) --refusedEnumerations_;
    return {errorReply(request.bytes, Error::RequestUnavailable)};
  }
  // With six slots and two paired, the payload is 0, 2, 4.
  if (request.isRead())
    return {short_report(kReceiverIndex, kReadShort, kConnectionState, 0, static_cast<uint8_t>(paired),
                         static_cast<uint8_t>(slotCount_ - paired))};
  std::vector<Bytes> out;
  // The link reports come before the acknowledgement in the returned list. Other values are
  // acknowledged with no reports. The Locked variant is needed because mutex_ is already held.
  if (request.param(0) == 0x02) out = linkReportsLocked();
  out.push_back(write_ack(request));
  return out;
}

std::vector<Bytes> SimulatedReceiver::linkReports() {
  std::lock_guard lock(mutex_);
  return linkReportsLocked();
}

// Builds the notifications for the occupied slots in slot order, spending the arrival counters as
// it goes. The caller must hold mutex_.
std::vector<Bytes> SimulatedReceiver::linkReportsLocked() {
  std::vector<Bytes> out;
  {
    for (unsigned s = 0; s < slotCount_; ++s) {
      if (!slots_[s]) continue;
      // Empty slots do not use up the count. A dropped arrival also skips the flap and duplicate
      // steps, leaving the duplicate count for the next slot.
      if (dropArrivals_ > 0) {
        --dropArrivals_;
        continue;
      }
      // A link-down notification goes ahead of the real one, so a linked device appears to leave
      // and return.
      if (flapInAnswers_) {
        Bytes gone = connectionNotificationLocked(s);
        gone[4] |= kLinkDownBit;
        out.push_back(gone);
      }
      out.push_back(connectionNotificationLocked(s));
      // Only the real notification is repeated. With a flap as well, a linked device yields down,
      // up, up.
      if (duplicateArrivals_ > 0) {
        --duplicateArrivals_;
        out.push_back(out.back());
      }
    }
  }
  return out;
}

std::vector<Bytes> SimulatedReceiver::onPlainRegister(const Request& request) {
  std::lock_guard lock(mutex_);
  // operator[] creates a missing entry as zeros, so a register never written reads as 0, 0, 0.
  auto& value = shortRegisters_[request.reg()];
  if (request.isRead()) return {short_report(kReceiverIndex, kReadShort, request.reg(), value[0], value[1], value[2])};
  value = {request.param(0), request.param(1), request.param(2)};
  return {write_ack(request)};
}

// The first parameter selects the action: 0x01 and 0x07 open the lock, 0x02 closes it, and 0x03
// unpairs the device whose 1-based index is the second parameter. The acknowledgement precedes the
// notification that reports the change.
std::vector<Bytes> SimulatedReceiver::onPairingControl(const Request& request) {
  switch (request.param(0)) {
    case 0x01:
    case 0x07:
    case 0x02: {
      const bool open = request.param(0) != 0x02;
      {
        std::lock_guard lock(mutex_);
        lockOpen_ = open;
      }
      return {write_ack(request), lockingNotification(open)};
    }
    case 0x03: {
      const uint8_t index = request.param(1);
      {
        std::lock_guard lock(mutex_);
        // Index 0 must be rejected before the subtraction, which would wrap to a huge slot number.
        // Testing and clearing under one lock keeps another thread from changing the slot in
        // between.
        if (index < 1 || index > slotCount_ || !slots_[index - 1u])
          return {errorReply(request.bytes, Error::UnknownDevice)};
        slots_[index - 1u].reset();
      }
      return {write_ack(request), unpairedNotification(index - 1u)};
    }
    default:
      return {errorReply(request.bytes, Error::InvalidValue)};
  }
}

std::vector<Bytes> SimulatedReceiver::onActivity(const Request& request) {
  std::lock_guard lock(mutex_);
  // A refused read is not added to activityReads_, so activityReads() counts the answered ones.
  if (refusedActivityReads_ > 0) {
    --refusedActivityReads_;
    return {errorReply(request.bytes, Error::ResourceError)};
  }
  ++activityReads_;
  Bytes r = long_report(kReceiverIndex, kReadLong, kActivity);
  // Reports the first six slots at most, in bytes 4 to 9, however many the receiver has.
  for (unsigned s = 0; s < slotCount_ && s < 6; ++s) {
    auto set = activityCounters_.find(s);
    // A counter set by setActivityCounter() wins, even for an empty slot. Otherwise a linked
    // device reads 1, and an empty or unlinked slot reads 0.
    r[4 + s] = set != activityCounters_.end() ? set->second : slots_[s] && slots_[s]->linkUp ? 1 : 0;
  }
  return {r};
}

// The first parameter is a page number made of a base plus the slot. The loop finds the base whose
// range holds it, and the layout of the answer depends on that base.
std::vector<Bytes> SimulatedReceiver::onPairingInfo(const Request& request) {
  const uint8_t page = request.param(0);
  std::lock_guard lock(mutex_);
  struct Page {
    uint8_t base;
    bool bleTorvOnly;
  };
  static constexpr Page kPages[] = {{kPagePairingInfo, false}, {kPageSerial, false}, {kPageName, false},
                                    {kPageBleTorvPairingInfo, true}, {kPageBleTorvName, true}};
  for (const Page& p : kPages) {
    // On a receiver without bleTorv_ the last two ranges are passed over, so their pages end in
    // InvalidValue.
    if (page < p.base || page >= p.base + slotCount_ || (p.bleTorvOnly && !bleTorv_)) continue;
    const unsigned s = page - p.base;
    if (!slots_[s]) return {errorReply(request.bytes, Error::UnknownDevice)};
    const PairedDevice& d = *slots_[s];
    Bytes r = long_report(kReceiverIndex, kReadLong, kPairingInfo);
    r[4] = page;
    if (p.base == kPagePairingInfo) {
      // High byte first here, but low byte first in the kPageBleTorvPairingInfo page: 0x1234 is
      // sent as 12 34 here and as 34 12 there.
      r[7] = static_cast<uint8_t>(d.productId >> 8);
      r[8] = static_cast<uint8_t>(d.productId);
      r[11] = d.deviceType;
    } else if (p.base == kPageSerial) {
      // Most significant byte first: 0x01020304 fills bytes 5 to 8 with 01 02 03 04.
      for (int i = 0; i < 4; ++i) r[5 + i] = static_cast<uint8_t>(d.serial >> (24 - 8 * i));
    } else if (p.base == kPageName) {
      // The length byte gives the count after the cut to 14, matching the characters that follow
      // in bytes 6 to 19.
      const size_t n = std::min<size_t>(d.name.size(), 14);
      r[5] = static_cast<uint8_t>(n);
      std::copy_n(d.name.begin(), n, r.begin() + 6);
    } else if (p.base == kPageBleTorvPairingInfo) {
      r[5] = d.deviceType & 0x0F;
      r[6] = static_cast<uint8_t>(d.productId);
      r[7] = static_cast<uint8_t>(d.productId >> 8);
    } else {
      // This page sends the name in parts. Part 1 holds the full length and 13 characters, and
      // later parts hold 14 each, so a 30-character name takes 13, 14 and 3. Part 0 is treated as
      // part 1.
      const unsigned part = request.param(1);
      size_t from = 0;
      size_t at = 6;
      size_t count = 14;
      if (part <= 1) {
        r[5] = 1;
        r[6] = static_cast<uint8_t>(d.name.size());
        at = 7;
        count = 13;
      } else {
        r[5] = static_cast<uint8_t>(part);
        // Part 2 starts at character 13 and part 3 at 27.
        from = 13 + 14 * (part - 2);
      }
      // Stops at the end of the name, so a part beyond it comes back with zeros for text rather
      // than as an error.
      for (size_t i = 0; i < count && from + i < d.name.size(); ++i) r[at + i] = static_cast<uint8_t>(d.name[from + i]);
    }
    return {r};
  }
  return {errorReply(request.bytes, Error::InvalidValue)};
}

std::vector<Bytes> SimulatedReceiver::onBleTorvDiscovery(const Request& request) {
  if (!bleTorv_) return {errorReply(request.bytes, Error::InvalidAddress)};
  if (request.isRead()) return {short_report(kReceiverIndex, kReadShort, kBleTorvDiscovery, 0, 0, 0)};
  // The acknowledgement and the status come first, then the notifications of each discoverable
  // device.
  std::vector<Bytes> out{write_ack(request), discoveryStatusNotification(1)};
  std::vector<Discoverable> found;
  {
    std::lock_guard lock(mutex_);
    // Copied so that the notifications are built without holding mutex_.
    found = discoverable_;
  }
  // Each device gets its own number, starting from 1, and its name parts carry the same one.
  uint16_t counter = 1;
  for (const Discoverable& d : found)
    for (Bytes& n : discoveryNotifications(counter++, d.device, false)) out.push_back(std::move(n));
  return out;
}

// Action 0x01 pairs the discoverable device with the given address, 0x02 is just acknowledged, and
// 0x03 unpairs the device at a 1-based index.
std::vector<Bytes> SimulatedReceiver::onBleTorvPairing(const Request& request) {
  if (!bleTorv_) return {errorReply(request.bytes, Error::InvalidAddress)};
  const uint8_t action = request.param(0);
  if (action == 0x02) return {write_ack(request)};
  if (action == 0x03) {
    const uint8_t index = request.param(1);
    {
      std::lock_guard lock(mutex_);
      if (index < 1 || index > slotCount_ || !slots_[index - 1u]) return {errorReply(request.bytes, Error::UnknownDevice)};
      slots_[index - 1u].reset();
    }
    return {write_ack(request), unpairedNotification(index - 1u)};
  }
  if (action != 0x01) return {errorReply(request.bytes, Error::InvalidValue)};
  std::array<uint8_t, 6> address{};
  // The address is in parameters 2 to 7, which are bytes 6 to 11 of the request.
  for (size_t i = 0; i < 6; ++i) address[i] = request.param(2 + i);
  std::optional<Discoverable> chosen;
  // slotCount_ stands for no free slot; the search below stops at the first empty one.
  unsigned freeSlot = slotCount_;
  {
    std::lock_guard lock(mutex_);
    // There is no early exit, so if two entries share the address the one added last is chosen.
    for (const Discoverable& d : discoverable_)
      if (d.device.address == address) chosen = d;
    for (unsigned s = 0; s < slotCount_ && freeSlot == slotCount_; ++s)
      if (!slots_[s]) freeSlot = s;
  }
  // Checked before the free slot, so an unknown address on a full receiver gives UnknownDevice,
  // not TooManyDevices.
  if (!chosen) return {errorReply(request.bytes, Error::UnknownDevice)};
  if (freeSlot == slotCount_) return {errorReply(request.bytes, Error::TooManyDevices)};
  std::vector<Bytes> out{write_ack(request)};
  // A device without a pass key skips the display step and goes straight to the pairing status.
  if (!chosen->passKey.empty()) out.push_back(passKeyDisplayNotification(address, chosen->passKey));
  out.push_back(pairingStatusNotification(address, static_cast<uint8_t>(freeSlot + 1), 2, 0));
  // pair() locks mutex_ itself, so it is called with the mutex free. It must come before
  // connectionNotification(), which reads the slot it fills.
  pair(freeSlot, chosen->device);
  out.push_back(connectionNotification(freeSlot));
  return out;
}

std::vector<Bytes> SimulatedReceiver::onEnterDfu(const Request& request) {
  // handle() sends requests here without consulting the table, so the sub-id has to be checked
  // here.
  if (request.subId() != kWriteShort) return {errorReply(request.bytes, Error::InvalidSubid)};
  return {write_ack(request)};
}

std::vector<Bytes> SimulatedReceiver::onFirmwareVersion(const Request& request) {
  // Part 1: major, minor; part 2: build (big-endian). The same firmware as register 0xF4's.
  switch (request.param(0)) {
    case 1:
      return {short_report(kReceiverIndex, kReadShort, kFirmwareVersion, 1, 0x12, 0x0B)};
    case 2:
      return {short_report(kReceiverIndex, kReadShort, kFirmwareVersion, 2, 0x00, 0x27)};
    default:
      return {errorReply(request.bytes, Error::InvalidValue)};
  }
}

std::vector<Bytes> SimulatedReceiver::onFirmwareInfo(const Request& request) {
  Bytes r = long_report(kReceiverIndex, kReadLong, kFirmwareInfo);
  const uint8_t entry = request.param(0);
  // entry, firmware kind, major, minor (2 bytes), build
  const uint8_t values[] = {entry, 0x01, 0x12, 0x00, 0x0B, 0x00, 0x27, 0, 0, 0};
  std::copy(std::begin(values), std::end(values), r.begin() + 4);
  return {r};
}

std::vector<Bytes> SimulatedReceiver::onLongRegister(const Request& request) {
  std::lock_guard lock(mutex_);
  auto& value = longRegisters_[request.reg()];
  if (request.isRead()) {
    Bytes r = long_report(kReceiverIndex, kReadLong, request.reg());
    std::copy(value.begin(), value.end(), r.begin() + 4);
    return {r};
  }
  // A write replaces the whole value: bytes the request does not carry are stored as zeros instead
  // of keeping their old contents.
  for (size_t i = 0; i < value.size(); ++i) value[i] = request.param(i);
  return {write_ack(request)};
}

// Stores the flags as a write would and returns a matching acknowledgement. That report does not
// show the new values, so whoever receives it must read the register to learn them.
Bytes SimulatedReceiver::foreignRegisterZeroWrite(uint8_t b0, uint8_t b1, uint8_t b2) {
  std::lock_guard lock(mutex_);
  shortRegisters_[kNotificationFlags] = {b0, b1, b2};
  return short_report(kReceiverIndex, kWriteShort, kNotificationFlags);
}

std::array<uint8_t, 3> SimulatedReceiver::registerValue(uint8_t reg) const {
  std::lock_guard lock(mutex_);
  const auto found = shortRegisters_.find(reg);
  // Looks up without inserting: a register never written gives zeros and stays absent from the
  // map.
  return found == shortRegisters_.end() ? std::array<uint8_t, 3>{} : found->second;
}

bool SimulatedReceiver::softwarePresent() const {
  // registerValue() takes the mutex, so this must not be called with it held.
  return (registerValue(kNotificationFlags)[1] & kSoftwarePresentBit) != 0;
}

bool SimulatedReceiver::lockOpen() const {
  std::lock_guard lock(mutex_);
  return lockOpen_;
}

void SimulatedReceiver::dropNextArrivals(int n) {
  std::lock_guard lock(mutex_);
  dropArrivals_ = n;
}

void SimulatedReceiver::duplicateNextArrivals(int n) {
  std::lock_guard lock(mutex_);
  duplicateArrivals_ = n;
}

void SimulatedReceiver::setLinkAnswers(LinkAnswers order) {
  std::lock_guard lock(mutex_);
  linkAnswers_ = order;
}

SimulatedReceiver::LinkAnswers SimulatedReceiver::linkAnswers() const {
  std::lock_guard lock(mutex_);
  return linkAnswers_;
}

// Matches the write for which onConnectionState() returns link reports, in its short form only. It
// uses no guarded state and needs no lock.
bool SimulatedReceiver::asksForTheLinks(std::span<const uint8_t> report) {
  return report.size() >= kShortSize && report[0] == kShortId && report[1] == kReceiverIndex &&
         report[2] == kWriteShort && report[3] == kConnectionState && report[4] == 0x02;
}

void SimulatedReceiver::answerLinkRequestsWithAFlap(bool flap) {
  std::lock_guard lock(mutex_);
  flapInAnswers_ = flap;
}

void SimulatedReceiver::refuseEnumerations(int times) {
  std::lock_guard lock(mutex_);
  // A negative number refuses until changed, and 0 turns refusals off.
  refusedEnumerations_ = times < 0 ? kEveryTime : times;
}

void SimulatedReceiver::refuseActivityReads(int times) {
  std::lock_guard lock(mutex_);
  // Negative numbers become 0, so unlike refuseEnumerations() this has no unlimited setting.
  refusedActivityReads_ = std::max(times, 0);
}

int SimulatedReceiver::activityReadsRefusedLeft() const {
  std::lock_guard lock(mutex_);
  return refusedActivityReads_;
}

int SimulatedReceiver::activityReads() const {
  std::lock_guard lock(mutex_);
  return activityReads_;
}

void SimulatedReceiver::setActivityCounter(unsigned slot, uint8_t counter) {
  std::lock_guard lock(mutex_);
  // The value stays in force whatever the link does, and replaces the 0 or 1 that onActivity()
  // would derive.
  activityCounters_[slot] = counter;
}

std::vector<Bytes> SimulatedReceiver::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

// For callers that do not hold mutex_; code already holding it uses the Locked variant.
Bytes SimulatedReceiver::connectionNotification(unsigned slot) const {
  std::lock_guard lock(mutex_);
  return connectionNotificationLocked(slot);
}

Bytes SimulatedReceiver::connectionNotificationLocked(unsigned slot) const {
  // An empty or out-of-range slot is described with a default PairedDevice, so a notification is
  // still returned.
  const PairedDevice d = slot < slotCount_ && slots_[slot] ? *slots_[slot] : PairedDevice{};
  // The low four bits carry the device type and kLinkDownBit is set when the link is down. Type
  // 0x12 is therefore sent as 2.
  const uint8_t typeAndLink = static_cast<uint8_t>((d.deviceType & 0x0F) | (d.linkUp ? 0 : kLinkDownBit));
  return short_report(static_cast<uint8_t>(slot + 1), kDeviceConnection, d.protocolType, typeAndLink,
                      static_cast<uint8_t>(d.productId), static_cast<uint8_t>(d.productId >> 8));
}

// Uses only its argument, so it works after the slot has been cleared.
Bytes SimulatedReceiver::unpairedNotification(unsigned slot) const {
  return short_report(static_cast<uint8_t>(slot + 1), kDeviceUnpaired, 0x02);
}

Bytes SimulatedReceiver::lockingNotification(bool open, uint8_t error) const {
  return short_report(kReceiverIndex, kLockingChange, open ? 1 : 0, error);
}

// Byte 3, a register number in other reports, holds the key's length here. The key is cut to six
// bytes so that it ends before the address at byte 10.
Bytes SimulatedReceiver::passKeyDisplayNotification(const std::array<uint8_t, 6>& address,
                                                    std::span<const uint8_t> passKey) const {
  Bytes r = long_report(kReceiverIndex, kPassKeyDisplay, 0);
  const size_t n = std::min<size_t>(passKey.size(), 6);
  r[3] = static_cast<uint8_t>(n);
  std::copy_n(passKey.begin(), n, r.begin() + 4);
  put_address(r, 10, address);
  return r;
}

Bytes SimulatedReceiver::passKeyEntryNotification(const std::array<uint8_t, 6>& address, uint8_t code) const {
  Bytes r = long_report(kReceiverIndex, kPassKeyEntry, code);
  put_address(r, 4, address);
  return r;
}

// Returns one record describing the device, then one to three name parts. The counter is split low
// byte first, so 0x0102 puts 02 in byte 3 and 01 in byte 4.
std::vector<Bytes> SimulatedReceiver::discoveryNotifications(uint16_t counter, const PairedDevice& device,
                                                             bool recovery) const {
  const uint8_t subId = recovery ? kDiscoveryRecovery : kDiscoveryAdvertise;
  auto head = [&](uint8_t part) {
    Bytes r = long_report(kReceiverIndex, subId, static_cast<uint8_t>(counter));
    r[4] = static_cast<uint8_t>(counter >> 8);
    r[5] = part;
    return r;
  };
  std::vector<Bytes> out;
  Bytes record = head(0);
  record[6] = device.protocolType;
  if (!recovery) {
    record[7] = device.deviceType & 0x0F;
    record[8] = static_cast<uint8_t>(device.productId);
    record[9] = static_cast<uint8_t>(device.productId >> 8);
    put_address(record, 10, device.address);
  } else {
    // The recovery record has no device type, so the product id and address sit one byte earlier.
    record[7] = static_cast<uint8_t>(device.productId);
    record[8] = static_cast<uint8_t>(device.productId >> 8);
    put_address(record, 9, device.address);
  }
  out.push_back(record);
  const std::string& name = device.name;
  // 41 is what three parts can hold: 13 + 14 + 14 characters. The length sent is the one after
  // this cut.
  const size_t length = std::min<size_t>(name.size(), 41);
  Bytes part1 = head(1);
  part1[6] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < 13 && i < length; ++i) part1[7 + i] = static_cast<uint8_t>(name[i]);
  out.push_back(part1);
  // A part is made only if characters remain for it: a 13-character name needs part 1 alone, 14
  // adds part 2, 27 still fits in two, and 28 adds part 3.
  for (uint8_t part = 2; part <= 3 && length > 13u + 14u * (part - 2u); ++part) {
    Bytes r = head(part);
    const size_t from = 13u + 14u * (part - 2u);
    for (size_t i = 0; i < 14 && from + i < length; ++i) r[6 + i] = static_cast<uint8_t>(name[from + i]);
    out.push_back(r);
  }
  return out;
}

Bytes SimulatedReceiver::discoveryStatusNotification(uint8_t state, uint8_t error) const {
  return short_report(kReceiverIndex, kDiscoveryStatus, state, error);
}

// The state is in byte 3, the error in byte 4, the address in bytes 5 to 10 and the 1-based device
// index in byte 11.
Bytes SimulatedReceiver::pairingStatusNotification(const std::array<uint8_t, 6>& address, uint8_t deviceIndex,
                                                   uint8_t state, uint8_t error) const {
  Bytes r = long_report(kReceiverIndex, kPairingStatus, state);
  r[4] = error;
  put_address(r, 5, address);
  r[11] = deviceIndex;
  return r;
}

Bytes SimulatedReceiver::dfuControlTimeoutNotification() const {
  return short_report(kReceiverIndex, kDfuControlTimeout, 0);
}

}  // namespace sim
