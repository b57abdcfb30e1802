#pragma once
// Waits, up to the tests' ceiling, until every write asked of a store has ended, or until
// a read of it has.

#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>

#include "Platform/secrets/SecretStore.h"
#include "testing/Patience.h"

namespace secrets::testing {

inline bool settle(SecretStore& store) {
  auto ended = std::make_shared<std::promise<void>>();
  auto future = ended->get_future();
  store.AfterWrites([ended] { ended->set_value(); });
  return future.wait_for(corv::testing::patience()) == std::future_status::ready;
}

// The store's value of `name` once its read has ended (GetThen); raises what the read
// failed with, or that it never ended.
inline std::optional<std::vector<uint8_t>> readNow(SecretStore& store, const std::string& name) {
  auto read = std::make_shared<std::promise<SecretStore::Reading>>();
  auto future = read->get_future();
  store.GetThen(name, [read](SecretStore::Reading reading) { read->set_value(std::move(reading)); });
  if (future.wait_for(corv::testing::patience()) != std::future_status::ready)
    throw std::runtime_error("the read of " + name + " never ended");
  SecretStore::Reading reading = future.get();
  if (reading.failure) throw std::runtime_error(*reading.failure);
  return reading.value;
}

}  // namespace secrets::testing
