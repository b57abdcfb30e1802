#pragma once
// The host's way to the agent's Illustrator cleanup: one collection now, and the timer of
// repeated collections while Illustrator stays in front. The agent installs the collector;
// until then the calls are logged and do nothing.

#include <memory>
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

  static void install(std::shared_ptr<Collector> collector);

  static void StartGarbageCollectionTimer();
  static void StopGarbageCollectionTimer();
  static void PerformGarbageCollection(const std::string& applicationPath);
};
