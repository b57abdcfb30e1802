/*
 * Copies the system's adapter list into this one: start() opens the watch on a private queue, and
 * each event there makes the relay call mirror(), which hands the whole current list to Update()
 * instead of applying the single change.
 */
#include "Mac/Daemon/travex/OnDemandSystemAdapters.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/net/SystemAdapters.h"
#include "Platform/runloop/SerialQueue.h"

namespace {
constexpr const char* kTag = "TravexAgentHost";
}

// Every change of the system's list becomes this list's, on the watch's thread.
class OnDemandSystemAdapters::Relay final : public net::Adapters::Observer {
 public:
  explicit Relay(OnDemandSystemAdapters& owner) : owner_(owner) {}
  void HandleAdapterAdded(const net::AdapterAddresses&) override { owner_.mirror(); }
  void HandleAdapterDeleted(const net::AdapterAddresses&) override { owner_.mirror(); }
  void HandleAdapterChanged(const net::AdapterAddresses&, const net::AdapterAddresses&) override { owner_.mirror(); }

 private:
  OnDemandSystemAdapters& owner_;
};

OnDemandSystemAdapters::OnDemandSystemAdapters() = default;

OnDemandSystemAdapters::~OnDemandSystemAdapters() {
  if (!queue_) return;
  // The watch goes on its own thread, where its socket is served.
  queue_->sync([&] {
    if (system_ && relay_) system_->RemoveObserver(relay_);
    system_.reset();
  });
}

void OnDemandSystemAdapters::start() {
  if (queue_) return;
  queue_ = std::make_unique<runloop::SerialQueue>("travex-adapters");
  // sync() returns once the block has run, so the by-reference capture holds and the first copy of
  // the list has been made when start() returns.
  queue_->sync([&] {
    try {
      system_ = std::make_shared<net::SystemAdapters>(queue_->loop(), [](const net::Exception& e) {
        corv::trace(kTag, 0, "network adapters: %s", e.GetMessage().c_str());
      });
    } catch (const net::Exception& e) {
      corv::trace(kTag, 0, "network adapters cannot be watched: %s", e.GetMessage().c_str());
      // queue_ stays set after a failure, so started() is true and another start() does not try
      // again.
      return;
    }
    relay_ = std::make_shared<Relay>(*this);
    system_->AddObserver(relay_);
    mirror();
  });
}

void OnDemandSystemAdapters::mirror() {
  if (system_) Update(system_->GetAdapters());
}
