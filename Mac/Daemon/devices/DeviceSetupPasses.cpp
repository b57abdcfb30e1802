#include "Mac/Daemon/devices/DeviceSetupPasses.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <exception>
#include <optional>
#include <utility>

#include "CrossPlatform/vurov/Source/CooperativeWait.h"
#include "CrossPlatform/vurov/Source/ErrorCode.h"
#include "CrossPlatform/vurov/Source/VurovException.h"
#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/devices/DeviceLines.h"
#include "Platform/runloop/LibraryDispatch.h"
#include "Platform/runloop/RunLoop.h"
#include "Platform/runloop/StackFiber.h"

class PassRun;

namespace {
constexpr const char* kTag = "DeviceSetupPasses";

// A connection pass in which a request failed because the device did not take it (Busy
// through all the library's tries, no answer) runs again, as a full setup, after a delay that doubles from the first to the last; after the
// last try the device is set up again only at its next connection. The delays are shortened
// by the library's share of its standard retry delays (less than all in tests of the whole
// agent), which the connection pass is requested with.
constexpr std::chrono::milliseconds kFirstSetupRetryDelay{1000};
constexpr std::chrono::milliseconds kLongestSetupRetryDelay{30000};
constexpr int kSetupRetries = 30;

std::chrono::milliseconds setupRetryDelay(int retry, std::uint32_t retryDelayPercent) {
  auto delay = kFirstSetupRetryDelay * (1 << std::min(retry, 5));
  delay = std::min<std::chrono::milliseconds>(delay, kLongestSetupRetryDelay);
  return delay * retryDelayPercent / 100;
}

// The pass running on this thread now (innermost), or null.
thread_local PassRun* tl_running_pass = nullptr;
}  // namespace

// One pass on its fiber; the library's waits inside it suspend the fiber.
class PassRun : public vurov::cooperative_waiter, public std::enable_shared_from_this<PassRun> {
 public:
  PassRun(const std::shared_ptr<DeviceSetupPasses::Queue>& queue, runloop::RunLoop& loop,
          DeviceSetupPasses::Pass pass)
      : queue_(queue), loop_(loop), fiber_(std::move(pass)) {}

  // The queue's loop: runs the pass until it waits or ends; true when it has ended.
  bool step() {
    if (fiber_.finished()) return true;
    // What the pass writes is its device's; a cause put in force inside it stays with its
    // stack from one step to the next.
    if (!cause_) cause_ = DeviceLineScope::causeOf(lineSource());
    const platform_log::LineCause* outerCause = platform_log::swapCause(fiberCause_ ? fiberCause_ : &*cause_);
    vurov::cooperative_waiter* outerWaiter = vurov::set_cooperative_waiter(this);
    PassRun* outerPass = std::exchange(tl_running_pass, this);
    outer_ = outerPass;
    bool ended = true;
    try {
      ended = fiber_.resume();
    } catch (const std::exception& error) {
      corv::trace(kTag, 0, "setup pass of %s ended by an exception: %s", name().c_str(), error.what());
    } catch (...) {
      corv::trace(kTag, 0, "setup pass of %s ended by an exception", name().c_str());
    }
    tl_running_pass = outerPass;
    vurov::set_cooperative_waiter(outerWaiter);
    fiberCause_ = platform_log::swapCause(outerCause);
    return ended;
  }

  std::function<void()> make_waker() override {
    std::weak_ptr<PassRun> weak = weak_from_this();
    return [weak, &loop = loop_] {
      loop.perform([weak] {
        if (auto run = weak.lock()) run->resumeFromLoop();
      });
    };
  }

  void suspend() override {
    if (cancelled_) throw vurov::VurovException(vurov::ErrorCode::RequestCancelled, "setup pass cancelled");
    fiber_.suspend();
    if (cancelled_) throw vurov::VurovException(vurov::ErrorCode::RequestCancelled, "setup pass cancelled");
  }

  void observe_failure(const std::exception_ptr& error) override {
    try {
      std::rethrow_exception(error);
    } catch (const vurov::VurovException& failure) {
      if (vurov::is_transient_error(failure.status().code())) notTaken_ = true;
    } catch (...) {
    }
  }

  void resumeFromLoop();
  void cancel() { cancelled_ = true; }
  bool cancelled() const { return cancelled_; }
  // Whether a request of this pass failed because the device did not take it now.
  bool requestNotTaken() const { return notTaken_; }
  // Whether this pass runs now, innermost or with a pass it started nested inside it.
  bool inside() const {
    for (const PassRun* pass = tl_running_pass; pass; pass = pass->outer_)
      if (pass == this) return true;
    return false;
  }

 private:
  std::string name() const;
  std::string lineSource() const;

  std::weak_ptr<DeviceSetupPasses::Queue> queue_;
  runloop::RunLoop& loop_;
  runloop::StackFiber fiber_;
  std::optional<platform_log::LineCause> cause_;
  // The cause in force on the pass's stack when it last gave the loop back.
  const platform_log::LineCause* fiberCause_ = nullptr;
  bool cancelled_ = false;
  bool notTaken_ = false;
  PassRun* outer_ = nullptr;  // the pass this one was resumed from, while it runs
};

class DeviceSetupPasses::Queue : public std::enable_shared_from_this<Queue> {
 public:
  Queue(std::string name, runloop::RunLoop& loop, std::string lineSource)
      : name_(std::move(name)), lineSource_(lineSource.empty() ? name_ : std::move(lineSource)), loop_(loop) {}

  void requestConnection(bool settingsRetained, ConnectionPass pass, std::uint32_t retryDelayPercent) {
    retryDelayPercent_ = retryDelayPercent;
    cancelSetupRetry();  // this pass sets the device up in its place
    for (auto& waiting : waiting_) {
      if (!waiting.connection) continue;
      waiting.settingsRetained = waiting.settingsRetained && settingsRetained;
      waiting.connection = std::move(pass);
      corv::trace(kTag, 2, "connection pass of %s already waiting: updated", name_.c_str());
      return;
    }
    Waiting entry;
    entry.settingsRetained = settingsRetained;
    entry.connection = std::move(pass);
    waiting_.push_back(std::move(entry));
    startNextUnlessRunning();
  }

  void request(Pass pass, const void* subject) {
    Waiting entry;
    entry.other = std::move(pass);
    entry.subject = subject;
    waiting_.push_back(std::move(entry));
    startNextUnlessRunning();
  }

  void cancelFor(const void* subject) {
    std::erase_if(waiting_, [subject](const Waiting& waiting) { return waiting.subject == subject; });
    if (!running_ || runningSubject_ != subject) return;
    corv::trace(kTag, 1, "pass of %s cancelled for its subject: its remaining device requests fail at once", name_.c_str());
    auto keep = shared_from_this();
    std::shared_ptr<PassRun> run = running_;
    run->cancel();
    if (!run->inside()) finishStep(run, run->step());
  }

  void cancel() {
    waiting_.clear();
    cancelSetupRetry();
    setupRetries_ = 0;
    if (!running_) return;
    corv::trace(kTag, 1, "setup pass of %s cancelled: its remaining device requests fail at once", name_.c_str());
    auto keep = shared_from_this();
    std::shared_ptr<PassRun> run = running_;
    run->cancel();
    // From inside the pass itself its next wait fails; from outside it runs to its end now.
    if (!run->inside()) finishStep(run, run->step());
  }

  void resumed(const std::shared_ptr<PassRun>& run) {
    if (run != running_) return;
    auto keep = shared_from_this();
    finishStep(run, run->step());
  }

  bool running() const { return running_ != nullptr; }
  bool pending() const { return running_ || !waiting_.empty(); }
  bool runningHere() const { return running_ && running_->inside(); }
  const std::string& name() const { return name_; }
  const std::string& lineSource() const { return lineSource_; }

 private:
  struct Waiting {
    ConnectionPass connection;  // a connection pass, or
    Pass other;                 // another pass
    bool settingsRetained = true;
    const void* subject = nullptr;  // what cancelFor names it by
  };

  // The connection pass that just ended had a request the device did not take: it runs
  // again later as a full setup, unless a new connection pass comes first.
  void retryLater(const ConnectionPass& connection) {
    if (setupRetries_ >= kSetupRetries) {
      corv::trace(kTag, 0, "%s did not take its setup through %d tries: it is set up again at its next connection",
                  name_.c_str(), setupRetries_ + 1);
      setupRetries_ = 0;
      return;
    }
    const auto delay = setupRetryDelay(setupRetries_++, retryDelayPercent_);
    corv::trace(kTag, 1, "%s did not take a request of its setup (busy or silent): setting it up again in %lld ms (try %d of %d)",
                name_.c_str(), static_cast<long long>(delay.count()), setupRetries_, kSetupRetries);
    // No retry waits here: the pass that just ended was started by a connection request,
    // which let any earlier one go.
    std::weak_ptr<Queue> weak = weak_from_this();
    setupRetry_ = loop_.addTimer(delay, [weak, connection] {
      if (auto self = weak.lock()) self->requestConnection(false, connection, self->retryDelayPercent_);
    });
  }

  void cancelSetupRetry() {
    if (setupRetry_) setupRetry_->cancel();
    setupRetry_.reset();
  }

  void startNextUnlessRunning() {
    if (running_ || waiting_.empty()) return;
    // Inside another pass (of another device): that pass's stack is not where this one
    // starts, as it would then be resumed from the loop on a stack that began inside
    // another's; it starts from the loop. So it does when asked for inside the bus
    // library's dispatch of a message (a method call, a signal), which holds the
    // connection's lock: the pass's own bus calls would run under it.
    if (tl_running_pass || runloop::LibraryDispatch::inside()) {
      if (startPosted_) return;
      startPosted_ = true;
      std::weak_ptr<Queue> weak = weak_from_this();
      loop_.perform([weak] {
        if (auto self = weak.lock()) {
          self->startPosted_ = false;
          self->startNextUnlessRunning();
        }
      });
      return;
    }
    Waiting next = std::move(waiting_.front());
    waiting_.pop_front();
    runningSubject_ = next.subject;
    Pass body = std::move(next.other);
    if (next.connection) {
      const bool retained = next.settingsRetained && !owesFullSetup_;
      if (!retained) owesFullSetup_ = true;
      std::weak_ptr<Queue> weak = weak_from_this();
      body = [weak, retained, connection = std::move(next.connection)] {
        connection(retained);
        if (DeviceSetupPasses::currentPassCancelled()) return;
        auto self = weak.lock();
        if (!self) return;
        if (tl_running_pass && tl_running_pass->requestNotTaken()) {
          self->owesFullSetup_ = true;  // whatever it kept, its setup did not end
          self->retryLater(connection);
          return;
        }
        self->owesFullSetup_ = false;
        self->setupRetries_ = 0;
      };
    }
    auto keep = shared_from_this();
    auto run = std::make_shared<PassRun>(keep, loop_, std::move(body));
    running_ = run;
    finishStep(run, run->step());
  }

  void finishStep(const std::shared_ptr<PassRun>& run, bool ended) {
    if (!ended || run != running_) return;
    running_.reset();
    runningSubject_ = nullptr;
    if (waiting_.empty()) return;
    // The next pass starts from the loop, not from inside the one that just ended.
    std::weak_ptr<Queue> weak = weak_from_this();
    loop_.perform([weak] {
      if (auto self = weak.lock()) self->startNextUnlessRunning();
    });
  }

  std::string name_;
  std::string lineSource_;
  runloop::RunLoop& loop_;
  std::shared_ptr<PassRun> running_;
  const void* runningSubject_ = nullptr;
  bool startPosted_ = false;  // a start from the loop is on its way
  std::deque<Waiting> waiting_;
  bool owesFullSetup_ = false;
  runloop::SourceRef setupRetry_;
  int setupRetries_ = 0;
  // The share of its standard delays that a retry of the connection pass waits.
  std::uint32_t retryDelayPercent_ = 100;
};

void PassRun::resumeFromLoop() {
  if (auto queue = queue_.lock()) queue->resumed(shared_from_this());
}

std::string PassRun::name() const {
  auto queue = queue_.lock();
  return queue ? queue->name() : std::string("a removed device");
}

std::string PassRun::lineSource() const {
  auto queue = queue_.lock();
  return queue ? queue->lineSource() : std::string("a removed device");
}

DeviceSetupPasses& HeldSetupPasses::of(const std::string& name, runloop::RunLoop& loop, const std::string& lineSource) {
  if (!passes_) passes_ = std::make_unique<DeviceSetupPasses>(name, loop, lineSource);
  return *passes_;
}

void HeldSetupPasses::forget() {
  std::unique_ptr<DeviceSetupPasses> passes = std::move(passes_);
  if (passes) passes->cancel();
}

DeviceSetupPasses::DeviceSetupPasses(std::string name, runloop::RunLoop& loop, std::string lineSource)
    : queue_(std::make_shared<Queue>(std::move(name), loop, std::move(lineSource))) {}

DeviceSetupPasses::~DeviceSetupPasses() { cancel(); }

void DeviceSetupPasses::requestConnectionPass(bool settingsRetained, ConnectionPass pass,
                                              std::uint32_t retryDelayPercent) {
  queue_->requestConnection(settingsRetained, std::move(pass), retryDelayPercent);
}

void DeviceSetupPasses::requestPass(Pass pass, const void* subject) { queue_->request(std::move(pass), subject); }

void DeviceSetupPasses::cancelPassesFor(const void* subject) { queue_->cancelFor(subject); }

void DeviceSetupPasses::cancel() { queue_->cancel(); }

bool DeviceSetupPasses::running() const { return queue_->running(); }

bool DeviceSetupPasses::pending() const { return queue_->pending(); }

bool DeviceSetupPasses::runningHere() const { return queue_->runningHere(); }

bool DeviceSetupPasses::currentPassCancelled() { return tl_running_pass && tl_running_pass->cancelled(); }
