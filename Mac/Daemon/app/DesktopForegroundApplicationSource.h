#pragma once
// Feeds the device objects' frontmost-application detector from the desktop: each switch
// of the desktop's active window (desktop::ForegroundSource) becomes a switch of the front
// application, handed over on the main loop.

#include <memory>

#include "Mac/Daemon/devices/QBForegroundApplicationDetector.h"
#include "Platform/desktop/ForegroundSource.h"

namespace agent {

class DesktopForegroundApplicationSource : public ForegroundApplicationSource {
 public:
  DesktopForegroundApplicationSource(std::unique_ptr<desktop::ForegroundSource> desktop, runloop::RunLoop& loop);

  void start(Listener listener) override;
  void stop() override;
  std::optional<ForegroundApplication> current() override;

 private:
  std::unique_ptr<desktop::ForegroundSource> desktop_;
  runloop::RunLoop& loop_;
  bool started_ = false;
};

}  // namespace agent
