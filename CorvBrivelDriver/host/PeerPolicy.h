#pragma once
// Who may talk to the driven devices: the user whose session is the active one of the
// seat (logind), and the users the host is configured to serve besides. Others are shut
// out when they connect; when the seat passes to another user, the connections of users
// no longer admitted are closed.

#include <sys/types.h>

#include <functional>
#include <optional>
#include <set>

namespace driverhost {

// The user of the seat's active session.
class SeatOwner {
 public:
  virtual ~SeatOwner() = default;
  // nullopt while no session is active (or the seat's state cannot be had).
  virtual std::optional<uid_t> activeUid() const = 0;
  // Called on the host's loop after the owner changed.
  virtual void setChangeHandler(std::function<void()> handler) = 0;
};

class FixedSeatOwner final : public SeatOwner {
 public:
  explicit FixedSeatOwner(std::optional<uid_t> uid = std::nullopt) : uid_(uid) {}
  std::optional<uid_t> activeUid() const override { return uid_; }
  void setChangeHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
  void change(std::optional<uid_t> uid) {
    uid_ = uid;
    if (handler_) handler_();
  }

 private:
  std::optional<uid_t> uid_;
  std::function<void()> handler_;
};

class PeerPolicy {
 public:
  PeerPolicy(const SeatOwner& seat, std::set<uid_t> configured) : seat_(seat), configured_(std::move(configured)) {}

  bool admits(uid_t uid) const {
    if (configured_.contains(uid)) return true;
    const auto owner = seat_.activeUid();
    return owner && *owner == uid;
  }

 private:
  const SeatOwner& seat_;
  std::set<uid_t> configured_;
};

}  // namespace driverhost
