#pragma once
// Waits, up to the tests' ceiling, until every write asked of a store has ended.

#include <chrono>
#include <future>
#include <memory>

#include "Platform/secrets/SecretStore.h"
#include "testing/Patience.h"

namespace secrets::testing {

inline bool settle(SecretStore& store) {
  auto ended = std::make_shared<std::promise<void>>();
  auto future = ended->get_future();
  store.AfterWrites([ended] { ended->set_value(); });
  return future.wait_for(corv::testing::patience()) == std::future_status::ready;
}

}  // namespace secrets::testing
