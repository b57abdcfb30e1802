#pragma once
// The application in front under sway (and compositors speaking its IPC): one connection
// subscribed to window and workspace events, watched on the loop given to start(), and one
// for asking which window has the focus (GET_TREE). A switch is told when the application
// in front is another (FrontApplicationNews): a title changed or a window marked is none.

#include <memory>
#include <string>

#include "Platform/desktop/ApplicationIdentity.h"
#include "Platform/desktop/ForegroundSource.h"
#include "Platform/desktop/SwayIpc.h"

namespace desktop {

class SwayForegroundSource : public ForegroundSource {
 public:
  // `socket` empty: $SWAYSOCK.
  SwayForegroundSource(std::string socket, ApplicationIdentity& identity);
  ~SwayForegroundSource() override;

  bool start(runloop::RunLoop& loop, std::function<void()> switched) override;
  void stop() override;
  std::optional<ForegroundApplication> activeApplication() override;

  // Why start() failed, for the log.
  const std::string& failure() const { return failure_; }

 private:
  void readEvents();

  std::string socket_;
  ApplicationIdentity& identity_;
  std::unique_ptr<SwayIpc> events_;
  std::unique_ptr<SwayIpc> requests_;
  runloop::SourceRef source_;
  std::function<void()> switched_;
  FrontApplicationNews news_;
  std::string failure_;
};

}  // namespace desktop
