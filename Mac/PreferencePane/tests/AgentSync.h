#pragma once
// Waits until the agent has taken every call a link sent before (one-way ones too): the
// calls of one connection are served in order, so an answered call comes after them all.

#include <gtest/gtest.h>

#include "Mac/PreferencePane/AgentLink/QBDaemonProxy.h"
#include "Mac/PreferencePane/AgentLink/QBUIDaemonInterface.h"
#include "Mac/PreferencePane/tests/WindowLinkOnBus.h"

namespace prefpane::testing {

inline void syncWithAgentOf(runloop::ManualRunLoop& loop, QBUIDaemonInterface& link) {
  auto proxy = linkedProxyOf(loop, link);
  ASSERT_NE(proxy, nullptr);
  proxy->getDaemonVersion();
}

}  // namespace prefpane::testing
