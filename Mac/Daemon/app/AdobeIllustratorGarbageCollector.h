#pragma once
// The agent's side of Illustrator's cleanup: while Illustrator's plug-in is in front, the
// plug-in host has Illustrator run the suite's cleanup script "IllustratorGc.jsx" once
// when it comes to the front, once per dial touch, and again on a repeating timer of the
// main loop (every 15 s unless the user defaults key
// "com.corvane.tarsel.IllustratorGarbageCollectionPeriod" gives another period, read at
// each start). A collection starts Illustrator's executable with the script as its
// argument, through the launcher (an argument vector, never a shell), and is not awaited.
//
// Main thread only, like the host that drives it.

#include <cstdint>
#include <memory>
#include <string>

#include "CrossPlatform/plugin_manager/src/CAdobeIllustratorGarbageCollector.h"
#include "Platform/defaults/UserDefaults.h"
#include "Platform/desktop/Launcher.h"
#include "Platform/runloop/RunLoop.h"

class AdobeIllustratorGarbageCollector : public CAdobeIllustratorGarbageCollector::Collector {
 public:
  static constexpr const char* kPeriodKey = "com.corvane.tarsel.IllustratorGarbageCollectionPeriod";
  static constexpr double kDefaultPeriod = 15.0;  // seconds
  static constexpr const char* kDataFolder = "/usr/share/corvane";
  static constexpr const char* kScript = "Adobe/CEP/extensions/CorvBrivelAdobe/jsx/IllustratorGc.jsx";

  // `loop` (the agent's main loop, which runs the timer) and `defaults` outlive the collector.
  AdobeIllustratorGarbageCollector(runloop::RunLoop& loop, defaults::UserDefaults& defaults,
                                   std::shared_ptr<desktop::Launcher> launcher, std::string dataFolder);
  ~AdobeIllustratorGarbageCollector() override;
  AdobeIllustratorGarbageCollector(const AdobeIllustratorGarbageCollector&) = delete;
  AdobeIllustratorGarbageCollector& operator=(const AdobeIllustratorGarbageCollector&) = delete;

  void startGarbageCollectionTimer() override;
  void stopGarbageCollectionTimer() override;
  void performGarbageCollection(const std::string& applicationPath) override;
  // The action of the timer with that id; nothing unless it is the running timer's.
  void performGarbageCollectionFromTimer(std::uint64_t timerId);

  bool timerRunning() const { return garbageCollectionTimer_ != nullptr; }
  std::uint64_t timerId() const { return timerId_; }
  std::string scriptPath() const;

 private:
  runloop::RunLoop& loop_;
  defaults::UserDefaults& defaults_;
  std::shared_ptr<desktop::Launcher> launcher_;
  std::string dataFolder_;
  runloop::SourceRef garbageCollectionTimer_;
  std::uint64_t timerId_ = 0;
  std::string illustratorApplicationPath_;  // of the most recent collection
};
