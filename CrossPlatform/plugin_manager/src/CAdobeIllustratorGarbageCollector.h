#pragma once
// The host's way to the agent's Illustrator cleanup: one collection now, and the timer of
// repeated collections while Illustrator stays in front. The agent hands its collector to
// the host it makes; a host without one logs the calls and does nothing.

#include <memory>
#include <mutex>
#include <string>

class CAdobeIllustratorGarbageCollector {
 public:
  class Collector {
   public:
    virtual ~Collector() = default;
    virtual void startGarbageCollectionTimer() = 0;
    virtual void stopGarbageCollectionTimer() = 0;
    virtual void performGarbageCollection(const std::string& applicationPath) = 0;
  };

  void setCollector(std::shared_ptr<Collector> collector);

  void StartGarbageCollectionTimer() const;
  void StopGarbageCollectionTimer() const;
  void PerformGarbageCollection(const std::string& applicationPath) const;

 private:
  std::shared_ptr<Collector> collector(const char* call) const;

  mutable std::mutex mutex_;
  std::shared_ptr<Collector> collector_;
};
