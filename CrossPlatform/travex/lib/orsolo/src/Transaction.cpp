/*
 * Maps a transaction type to the factory of its serving side: each MapInitializer adds one entry,
 * and Get looks the type up and calls the factory.
 */
#include "CrossPlatform/travex/lib/orsolo/src/Transaction.h"

#include "Platform/net/Exception.h"

namespace corvane::orsolo {

std::map<uint32_t, Transaction::Factory>& Transaction::GetMap() {
  // Built on the first call, so a MapInitializer that runs during static initialization finds the
  // map ready whatever the order of the source files.
  static std::map<uint32_t, Factory> map;
  return map;
}

Transaction::MapInitializer::MapInitializer(uint32_t type, Factory factory) {
  if (!GetMap().emplace(type, factory).second) NET_THROW("Transaction with type: %u already registered.", type);
}

Transaction::Ref Transaction::Get(uint32_t type, std::shared_ptr<Device> device, uint32_t channel,
                                  const net::Guid& transactionId, int64_t now) {
  auto found = GetMap().find(type);
  if (found == GetMap().end()) return nullptr;
  return found->second(std::move(device), channel, transactionId, now);
}

}  // namespace corvane::orsolo
