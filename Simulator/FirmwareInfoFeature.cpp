#include "Simulator/FirmwareInfoFeature.h"

namespace sim {
namespace {

void putBe16(Bytes& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

Bytes entityCount(const FirmwareIdentity& id) {
  Bytes r{static_cast<uint8_t>(id.entities.size())};
  putBe16(r, static_cast<uint16_t>(id.unitId >> 16));
  putBe16(r, static_cast<uint16_t>(id.unitId));
  putBe16(r, id.transport);
  putBe16(r, id.pid1);
  putBe16(r, id.pid2);
  putBe16(r, id.pid3);
  r.push_back(id.extendedModelId);
  r.resize(16, 0);
  return r;
}

Bytes entityInfo(const FirmwareEntity& e) {
  Bytes r{static_cast<uint8_t>(e.type & 0x0F)};
  for (size_t i = 0; i < 3; ++i) r.push_back(i < e.prefix.size() ? static_cast<uint8_t>(e.prefix[i]) : 0);
  putBe16(r, e.bcdVersion);
  putBe16(r, e.bcdBuild);
  r.push_back(e.flags);
  r.insert(r.end(), e.extra.begin(), e.extra.end());
  return r;
}

}  // namespace

FirmwareIdentity typicalFirmware() {
  FirmwareIdentity id;
  id.entities.push_back({0, "MPM", 0x1204, 0x0033, 0x01, {}});
  id.entities.push_back({1, "BOT", 0x0120, 0x0007, 0x00, {}});
  id.unitId = 0x0A1B2C3D;
  id.transport = 0x0002;
  id.pid1 = 0x4082;
  id.extendedModelId = 0x2A;
  id.serialNumber = std::array<uint8_t, 12>{'H', '1', '2', 'K', '9', 'Z', '0', '0', '3', 'A', 0, 0};
  return id;
}

FirmwareInfoState::FirmwareInfoState(FirmwareIdentity identity) : identity_(std::move(identity)) {}

FirmwareIdentity FirmwareInfoState::identity() const {
  std::lock_guard lock(mutex_);
  return identity_;
}

void FirmwareInfoState::swap(FirmwareIdentity identity) {
  std::lock_guard lock(mutex_);
  identity_ = std::move(identity);
}

unsigned FirmwareInfoState::requestsOf(uint8_t function) const {
  std::lock_guard lock(mutex_);
  return requests_[function & 0x0F];
}

void FirmwareInfoState::count(uint8_t function) {
  std::lock_guard lock(mutex_);
  ++requests_[function & 0x0F];
}

VextorFeature firmwareInfoFeature(std::shared_ptr<FirmwareInfoState> state, uint8_t version) {
  VextorFeature feature{kFeatureFirmwareInfo, 0, version, {}};
  feature.functions[0] = [state](const FunctionCall& c) -> Answer {
    state->count(c.function);
    return entityCount(state->identity());
  };
  feature.functions[1] = [state](const FunctionCall& c) -> Answer {
    state->count(c.function);
    const FirmwareIdentity id = state->identity();
    const size_t entity = c.param(0);
    if (entity >= id.entities.size()) return vextor::Error::OutOfRange;
    return entityInfo(id.entities[entity]);
  };
  feature.functions[2] = [state](const FunctionCall& c) -> Answer {
    state->count(c.function);
    const FirmwareIdentity id = state->identity();
    if (!id.serialNumber) return vextor::Error::InvalidFunctionId;
    return Bytes(id.serialNumber->begin(), id.serialNumber->end());
  };
  return feature;
}

}  // namespace sim
