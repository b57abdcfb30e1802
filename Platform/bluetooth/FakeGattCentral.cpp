#include "Platform/bluetooth/FakeGattCentral.h"

#include <algorithm>

namespace bluetooth {

CharacteristicId FakeGattCentral::charId(const PeripheralId& peripheral, size_t index) {
  return peripheral + "/char" + std::to_string(index);
}

FakePeripheral* FakeGattCentral::find(const PeripheralId& id) {
  for (auto& p : peripherals_)
    if (p.id == id) return &p;
  return nullptr;
}

std::pair<FakePeripheral*, FakePeripheral::Char*> FakeGattCentral::findChar(const CharacteristicId& id) {
  for (auto& p : peripherals_)
    for (size_t i = 0; i < p.chars.size(); ++i)
      if (charId(p.id, i) == id) return {&p, &p.chars[i]};
  return {nullptr, nullptr};
}

void FakeGattCentral::setDelegate(Delegate delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

bool FakeGattCentral::poweredOn() {
  std::lock_guard lock(mutex_);
  return powered_;
}

std::vector<PeripheralId> FakeGattCentral::connectedPeripherals(const std::vector<std::string>& serviceUuids) {
  std::lock_guard lock(mutex_);
  std::vector<PeripheralId> out;
  for (const auto& p : peripherals_) {
    if (!p.connected) continue;
    bool offers = std::any_of(serviceUuids.begin(), serviceUuids.end(), [&](const std::string& u) {
      return std::find(p.services.begin(), p.services.end(), u) != p.services.end();
    });
    if (offers) out.push_back(p.id);
  }
  return out;
}

void FakeGattCentral::startScan(const std::string& serviceUuid) {
  std::lock_guard lock(mutex_);
  scanning_ = serviceUuid;
}

void FakeGattCentral::stopScan() {
  std::lock_guard lock(mutex_);
  scanning_.reset();
}

void FakeGattCentral::connect(const PeripheralId& peripheral) {
  Delegate d;
  bool fail = false, known = false;
  {
    std::lock_guard lock(mutex_);
    connectCalls_.push_back(peripheral);
    d = delegate_;
    if (auto* p = find(peripheral)) {
      known = true;
      fail = p->failConnect;
      if (!fail) p->connected = true;
    }
  }
  if (!known) return;
  if (fail) {
    if (d.connectFailed) d.connectFailed(peripheral, "org.bluez.Error.Failed");
  } else if (d.connected) {
    d.connected(peripheral);
  }
}

PeripheralState FakeGattCentral::state(const PeripheralId& peripheral) {
  std::lock_guard lock(mutex_);
  auto* p = find(peripheral);
  return p && p->connected ? PeripheralState::Connected : PeripheralState::Disconnected;
}

std::optional<bool> FakeGattCentral::isPaired(const PeripheralId& peripheral) {
  std::lock_guard lock(mutex_);
  auto* p = find(peripheral);
  return p ? p->paired : std::nullopt;
}

std::string FakeGattCentral::name(const PeripheralId& peripheral) {
  std::lock_guard lock(mutex_);
  auto* p = find(peripheral);
  return p ? p->name : std::string();
}

std::string FakeGattCentral::address(const PeripheralId& peripheral) {
  std::lock_guard lock(mutex_);
  auto* p = find(peripheral);
  return p ? p->address : std::string();
}

void FakeGattCentral::discoverCharacteristics(const PeripheralId& peripheral) {
  Delegate d;
  std::vector<Characteristic> list;
  {
    std::lock_guard lock(mutex_);
    d = delegate_;
    auto* p = find(peripheral);
    if (!p || !p->connected) return;
    for (size_t i = 0; i < p->chars.size(); ++i)
      list.push_back({charId(p->id, i), p->chars[i].uuid, p->chars[i].serviceUuid});
  }
  if (d.characteristics) d.characteristics(peripheral, list);
}

void FakeGattCentral::readValue(const PeripheralId& peripheral, const CharacteristicId& characteristic) {
  Delegate d;
  Bytes value;
  {
    std::lock_guard lock(mutex_);
    d = delegate_;
    auto [p, c] = findChar(characteristic);
    if (!c || !p->connected) return;
    value = c->value;
  }
  if (d.valueRead) d.valueRead(peripheral, characteristic, value);
}

void FakeGattCentral::startNotify(const PeripheralId& peripheral, const CharacteristicId& characteristic) {
  Delegate d;
  std::string error;
  {
    std::lock_guard lock(mutex_);
    d = delegate_;
    auto [p, c] = findChar(characteristic);
    if (!c) return;
    error = c->notifyError;
    if (error.empty()) c->notifying = true;
  }
  if (d.notifyStateChanged) d.notifyStateChanged(peripheral, characteristic, error);
}

bool FakeGattCentral::notifying(const CharacteristicId& characteristic) {
  std::lock_guard lock(mutex_);
  auto [p, c] = findChar(characteristic);
  return c && c->notifying;
}

bool FakeGattCentral::writeWithoutResponse(const CharacteristicId& characteristic, const Bytes& value) {
  Responder responder;
  {
    std::lock_guard lock(mutex_);
    auto [p, c] = findChar(characteristic);
    if (!c || !p->connected) return false;
    writes_.push_back({characteristic, value});
    responder = responder_;
  }
  if (responder)
    for (const auto& answer : responder(value)) notify(characteristic, answer);
  return true;
}

void FakeGattCentral::add(FakePeripheral peripheral) {
  std::lock_guard lock(mutex_);
  peripherals_.push_back(std::move(peripheral));
}

void FakeGattCentral::setPowered(bool on) {
  Delegate d;
  {
    std::lock_guard lock(mutex_);
    powered_ = on;
    d = delegate_;
  }
  if (d.stateChanged) d.stateChanged(on);
}

void FakeGattCentral::advertise(const PeripheralId& peripheral) {
  Delegate d;
  {
    std::lock_guard lock(mutex_);
    if (!scanning_ || !find(peripheral)) return;
    d = delegate_;
  }
  if (d.discovered) d.discovered(peripheral);
}

void FakeGattCentral::disconnect(const PeripheralId& peripheral) {
  Delegate d;
  {
    std::lock_guard lock(mutex_);
    auto* p = find(peripheral);
    if (!p || !p->connected) return;
    p->connected = false;
    for (auto& c : p->chars) c.notifying = false;
    d = delegate_;
  }
  if (d.disconnected) d.disconnected(peripheral);
}

void FakeGattCentral::setPaired(const PeripheralId& peripheral, std::optional<bool> paired) {
  std::lock_guard lock(mutex_);
  if (auto* p = find(peripheral)) p->paired = paired;
}

void FakeGattCentral::notify(const CharacteristicId& characteristic, const Bytes& value) {
  Delegate d;
  PeripheralId peripheral;
  {
    std::lock_guard lock(mutex_);
    auto [p, c] = findChar(characteristic);
    if (!c || !c->notifying) return;
    peripheral = p->id;
    d = delegate_;
  }
  if (d.valueNotified) d.valueNotified(peripheral, characteristic, value);
}

void FakeGattCentral::setResponder(Responder responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

std::vector<FakeGattCentral::Write> FakeGattCentral::writes() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

int FakeGattCentral::connectCalls(const PeripheralId& peripheral) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count(connectCalls_.begin(), connectCalls_.end(), peripheral));
}

std::optional<std::string> FakeGattCentral::scanning() const {
  std::lock_guard lock(mutex_);
  return scanning_;
}

}  // namespace bluetooth
