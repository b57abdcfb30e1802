#pragma once
// The served agent's loop held (as a stopped agent's) from another thread until released
// or destroyed: the agent keeps its bus name and answers nothing meanwhile.

#include <future>
#include <thread>

#include "testing/agent/ServedAgent.h"

namespace prefpane::testing {

class HeldLoop {
 public:
  explicit HeldLoop(agent::testing::ServedAgent& agent) {
    std::promise<void> holding;
    auto held = holding.get_future();
    thread_ = std::thread([&agent, &holding, release = release_.get_future()]() mutable {
      agent.onLoop([&] {
        holding.set_value();
        release.wait();
      });
    });
    held.wait();
  }
  ~HeldLoop() { release(); }
  HeldLoop(const HeldLoop&) = delete;
  HeldLoop& operator=(const HeldLoop&) = delete;
  void release() {
    if (!thread_.joinable()) return;
    release_.set_value();
    thread_.join();
  }

 private:
  std::promise<void> release_;
  std::thread thread_;
};

}  // namespace prefpane::testing
