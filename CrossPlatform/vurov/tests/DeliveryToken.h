#pragma once
// Deliveries to a test recorder run at once on the publishing thread, through a weak
// executor over a token of the recorder: once the recorder starts going, new deliveries
// are refused and those under way are waited for.

#include <condition_variable>
#include <memory>
#include <mutex>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/WeakExecutor.h"

namespace vurov::testing {

class DeliveryToken {
 public:
  DeliveryToken() {
    auto gone = gone_;
    token_ = std::shared_ptr<int>(new int(0), [gone](int* p) {
      delete p;
      std::lock_guard lock(gone->mutex);
      gone->done = true;
      gone->changed.notify_all();
    });
  }
  safe_executor executor() { return weak_executor(immediate(), token_); }
  // Refuses new deliveries and waits for those under way (the last one lets go of the
  // token, under the lock that this wait takes). The most derived recorder calls it first
  // in its destructor, so that no delivery still running on another thread meets a
  // recorder that is half gone.
  void retire() {
    token_.reset();
    std::unique_lock lock(gone_->mutex);
    gone_->changed.wait(lock, [&] { return gone_->done; });
  }

 private:
  struct Gone {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
  };
  std::shared_ptr<Gone> gone_ = std::make_shared<Gone>();
  std::shared_ptr<void> token_;
};

}  // namespace vurov::testing
