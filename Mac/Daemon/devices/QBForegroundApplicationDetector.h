#pragma once
// Watches which application is frontmost for the device objects that have application
// profiles. A source (the desktop's active window on X11; a fake in tests) reports each
// switch; the detector hands it to every registered device object, on the main run loop.
// It starts when asked and stops itself when its last observer leaves. The composition
// makes the one the agent runs with and hands it down (the device objects get it in their
// wiring).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/Daemon/features/ForegroundApplicationWatch.h"

class QBDravikDevice;

class ForegroundApplicationSource {
 public:
  using Listener = std::function<void(const ForegroundApplication&)>;
  virtual ~ForegroundApplicationSource() = default;
  // Starts reporting switches to `listener` (on the main run loop); stop() ends it.
  virtual void start(Listener listener) = 0;
  virtual void stop() = 0;
  virtual std::optional<ForegroundApplication> current() = 0;
};

class QBForegroundApplicationDetector : public ForegroundApplicationWatch {
 public:
  QBForegroundApplicationDetector() = default;
  // Stops the source, which reports to this detector.
  ~QBForegroundApplicationDetector() override;
  QBForegroundApplicationDetector(const QBForegroundApplicationDetector&) = delete;
  QBForegroundApplicationDetector& operator=(const QBForegroundApplicationDetector&) = delete;

  void setSource(std::shared_ptr<ForegroundApplicationSource> source);
  bool isRunning() const override { return running_; }
  void start() override;
  void stop();
  void addObserver(const std::shared_ptr<QBDravikDevice>& device);
  void removeObserver(const QBDravikDevice* device);
  bool isObserving(const QBDravikDevice* device) const;
  // An observer that is not a device object (a feature implementation): told of every
  // switch after the device objects, until the returned token is released.
  std::shared_ptr<void> addApplicationObserver(ApplicationObserver observer) override;
  std::optional<ForegroundApplication> currentApplication() override;
  // Hands the current application to every observer again.
  void postFrontApplicationSwitched();

 private:
  void deliver(const ForegroundApplication& application);

  std::shared_ptr<ForegroundApplicationSource> source_;
  bool running_ = false;
  std::vector<std::weak_ptr<QBDravikDevice>> observers_;
  std::vector<std::weak_ptr<ApplicationObserver>> applicationObservers_;
};
