#pragma once
// What the foreground sources that hear of the window in front over the session bus share
// (GnomeShellForegroundSource, KWinForegroundSource): the connection they use, the check of
// the uid behind a record's sender, the last record and the listener to tell of a new one.
// Everything runs on the connection's loop.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Platform/desktop/ApplicationIdentity.h"
#include "Platform/desktop/ForegroundSource.h"

namespace sdbus {
class IConnection;
}
namespace ipc {
class SenderCheck;
}

namespace desktop {

class BusForegroundSource : public ForegroundSource {
 public:
  std::optional<ForegroundApplication> activeApplication() override { return front_; }

 protected:
  BusForegroundSource(sdbus::IConnection& connection, std::unique_ptr<ipc::SenderCheck> check,
                      std::function<void()> afterCall, std::function<void(const std::string&)> log,
                      ApplicationIdentity& identity);
  ~BusForegroundSource() override;

  // Starts a round of records for `switched`; the records of an earlier round are dropped.
  void begin(std::function<void()> switched);
  // Ends the round: later answers and records are dropped.
  void end();
  // A record of the window in front from `sender`: taken when the sender is the user's own
  // (no application id nor class: no window has the focus), then the listener is told when
  // the application in front is another (FrontApplicationNews).
  void report(const std::string& sender, const std::string& applicationId, const std::string& windowClass,
              std::uint32_t pid);
  void tell(const std::string& line) const;
  void afterCall() const;
  // Guards callbacks of the current round (expired once it ended).
  std::weak_ptr<bool> round() const { return alive_; }

  sdbus::IConnection& connection_;

 private:
  std::unique_ptr<ipc::SenderCheck> check_;
  std::function<void()> afterCall_;
  std::function<void(const std::string&)> log_;
  ApplicationIdentity& identity_;
  std::function<void()> switched_;
  std::optional<ForegroundApplication> front_;
  FrontApplicationNews news_;
  std::shared_ptr<bool> alive_;
};

}  // namespace desktop
