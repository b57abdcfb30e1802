#pragma once
// Which application is in front: the detector follows the desktop's active window, keeps
// the front application's name, identifier, path and process id, and tells its observers
// ({"applicationPath", "bundleIdentifier", "processIdentifier"}) on each switch. Observers
// start it when it is not started and add themselves; removing the last one stops it.
// One shared instance, given its source (the desktop, or a fake) by the program.

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/desktop/ForegroundSource.h"
#include "Platform/plist/Value.h"

namespace agent {

class QBForegroundApplicationObserver {
 public:
  virtual ~QBForegroundApplicationObserver() = default;
  virtual void frontmostApplicationDidChange(const plist::Dictionary& switchInfo) = 0;
};

class QBForegroundApplicationDetector {
 public:
  QBForegroundApplicationDetector(desktop::ForegroundSource& source, runloop::RunLoop& loop);
  ~QBForegroundApplicationDetector();

  // The shared detector; null until the program installs one.
  static QBForegroundApplicationDetector* instance();
  static void installInstance(std::unique_ptr<QBForegroundApplicationDetector> detector);

  void start();
  void stop();
  bool isStarted() const;
  void addObserver(QBForegroundApplicationObserver* observer);
  void removeObserver(QBForegroundApplicationObserver* observer);
  // Handles a switch now, as if the desktop had reported one.
  void postFrontApplicationSwitched();

  std::string applicationName() const;
  std::string applicationIdentifier() const;
  std::string applicationPath() const;
  pid_t applicationPID() const;
  std::optional<plist::Dictionary> lastSwitchInfo() const;

 private:
  void frontApplicationSwitched();

  desktop::ForegroundSource& source_;
  runloop::RunLoop& loop_;
  mutable std::recursive_mutex lock_;
  bool started_ = false;
  std::string bundleName_, bundleIdentifier_, bundlePath_;
  pid_t pid_ = 0;
  std::optional<plist::Dictionary> lastDictAppSwitchInfo_;
  std::vector<QBForegroundApplicationObserver*> observers_;
};

}  // namespace agent
