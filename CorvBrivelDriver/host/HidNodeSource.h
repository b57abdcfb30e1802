#pragma once
// Where the host learns of hidraw nodes: those present at start and each that comes or
// goes. UdevHidNodeSource is the system's; tests hand nodes in themselves.

#include <functional>
#include <string>
#include <vector>

#include "CorvBrivelDriver/host/HidNode.h"

namespace driverhost {

class HidNodeSource {
 public:
  struct Listener {
    std::function<void(const HidNode& node)> arrived;
    std::function<void(const std::string& hidId)> removed;
  };
  virtual ~HidNodeSource() = default;
  // Starts watching; the nodes present now are in *present. False when nothing can be seen.
  virtual bool start(Listener listener, std::vector<HidNode>* present) = 0;
  virtual void stop() = 0;
};

class FakeHidNodeSource final : public HidNodeSource {
 public:
  bool start(Listener listener, std::vector<HidNode>* present) override {
    listener_ = std::move(listener);
    if (present) *present = present_;
    return true;
  }
  void stop() override { listener_ = {}; }
  void setPresent(std::vector<HidNode> nodes) { present_ = std::move(nodes); }
  void add(const HidNode& node) {
    if (listener_.arrived) listener_.arrived(node);
  }
  void remove(const std::string& hidId) {
    if (listener_.removed) listener_.removed(hidId);
  }

 private:
  Listener listener_;
  std::vector<HidNode> present_;
};

}  // namespace driverhost
