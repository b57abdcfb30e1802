#include "CrossPlatform/travex/lib/orsolo/src/GlobalInfo.h"

namespace corvane::orsolo {
namespace {

// The handler of a layer that was given none: every operation does nothing.
class DummyEventHandler final : public GlobalInfo::EventHandler {};

std::shared_ptr<GlobalInfo::EventHandler> TheDummyEventHandler() {
  static auto dummy = std::make_shared<DummyEventHandler>();
  return dummy;
}

}  // namespace

GlobalInfo::GlobalInfo() : eventHandler_(TheDummyEventHandler()) {}

GlobalInfo::Settings GlobalInfo::Get() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

std::string GlobalInfo::GetHostId() const {
  std::lock_guard lock(mutex_);
  return settings_.hostId;
}

std::shared_ptr<GlobalInfo::EventHandler> GlobalInfo::GetEventHandler() const {
  std::lock_guard lock(mutex_);
  return eventHandler_;
}

void GlobalInfo::Set(Settings settings) {
  std::lock_guard lock(mutex_);
  settings_ = std::move(settings);
}

void GlobalInfo::SetHostId(std::string hostId) {
  std::lock_guard lock(mutex_);
  settings_.hostId = std::move(hostId);
}

void GlobalInfo::SetDiscoveryEnabled(DiscoveryMethod method, bool enabled) {
  std::lock_guard lock(mutex_);
  settings_.discoveries.at(method) = enabled;
}

void GlobalInfo::SetEventHandler(std::shared_ptr<EventHandler> handler) {
  std::lock_guard lock(mutex_);
  eventHandler_ = handler ? std::move(handler) : TheDummyEventHandler();
}

void GlobalInfo::SetPort(uint16_t Settings::*field, void (EventHandler::*tell)(uint16_t), uint16_t port) {
  std::shared_ptr<EventHandler> handler;
  {
    std::lock_guard lock(mutex_);
    settings_.*field = port;
    handler = eventHandler_;
  }
  ((*handler).*tell)(port);
}

void GlobalInfo::SetDiscoveryMgrPort(uint16_t port) {
  SetPort(&Settings::discoveryMgrPort, &EventHandler::HandleDiscoveryMgrPortChange, port);
}

void GlobalInfo::SetNodeStoreDiscoveryPort(uint16_t port) {
  SetPort(&Settings::nodeStoreDiscoveryPort, &EventHandler::HandleNodeStoreDiscoveryPortChange, port);
}

}  // namespace corvane::orsolo
