#pragma once
// Which application is frontmost, as a feature implementation follows it: the watch can be
// started, tells an observer of every switch until the observer's token is released, and
// answers the current application. The agent's application detector is the one watch; a
// device object hands it to its implementations.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/plist/Value.h"

struct ForegroundApplication {
  std::string path;              // the executable
  std::string bundleIdentifier;  // the desktop file id of the executable ("" when none)
  std::uint32_t processIdentifier = 0;

  // {"applicationPath", "bundleIdentifier", "processIdentifier"}
  plist::Dictionary dictionary() const;
};

class ForegroundApplicationWatch {
 public:
  using ApplicationObserver = std::function<void(const ForegroundApplication&)>;
  virtual ~ForegroundApplicationWatch() = default;

  virtual bool isRunning() const = 0;
  virtual void start() = 0;
  // Told of every switch until the returned token is released.
  virtual std::shared_ptr<void> addApplicationObserver(ApplicationObserver observer) = 0;
  virtual std::optional<ForegroundApplication> currentApplication() = 0;
};
