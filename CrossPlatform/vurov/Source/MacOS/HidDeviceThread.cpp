/*
 * Runs one device's open, input reading and callbacks on a thread of its own, with the data both
 * sides need in a shared State. start() waits until run() has tried the open and set `ready`;
 * run() then stays in its loop until stop() ends it, even when the open failed. The thread owns a
 * reference to the State, so it can outlive the HidDeviceThread object.
 */
#include "CrossPlatform/vurov/Source/MacOS/HidDeviceThread.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "Platform/runloop/AsioRunLoop.h"

namespace vurov {

struct HidDeviceThread::State {
  runloop::AsioRunLoop loop{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  Callbacks callbacks;
  std::atomic<hid::IoResult> openResult{hid::IoResult::NoDevice};
  mutable std::mutex mutex;  // guards channel, ready and thread
  std::condition_variable readyCondition;
  bool ready = false;
  std::shared_ptr<hid::ReportChannel> channel;
  std::thread thread;
  std::thread::id threadId;
  bool stopped = false;

  void run(const Opener& opener) {
    tl_must_not_block = true;
    hid::OpenResult opened = opener();
    openResult = opened.result;
    runloop::SourceRef source;
    if (opened.result == hid::IoResult::Success && opened.channel) {
      std::shared_ptr<hid::ReportChannel> ch = std::move(opened.channel);
      ch->setGoneHandler([this] {
        if (callbacks.gone) callbacks.gone();
      });
      // The handler takes `source` by reference, which holds because it runs only inside
      // loop.run() below, while this frame still exists. The weak pointer keeps the handler from
      // owning the channel.
      source = loop.addFd(ch->fd(), runloop::kReadable, [this, weak = std::weak_ptr(ch), &source](unsigned) {
        auto c = weak.lock();
        if (!c) return;
        auto status = c->readPending([this](std::span<const uint8_t> r) {
          if (callbacks.report) callbacks.report(r);
        });
        // A node that has hung up stays ready in the poll, so the source is cancelled to keep the
        // loop from turning on it.
        if (status == hid::ReportChannel::ReadStatus::Gone && source) source->cancel();
      });
      std::lock_guard lock(mutex);
      channel = std::move(ch);
    }
    {
      std::lock_guard lock(mutex);
      ready = true;
    }
    readyCondition.notify_all();
    loop.run();
    if (source) source->cancel();
    std::lock_guard lock(mutex);
    channel.reset();
  }
};

HidDeviceThread::HidDeviceThread(std::shared_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<HidDeviceThread> HidDeviceThread::start(Opener opener, Callbacks callbacks) {
  auto state = std::make_shared<State>();
  state->callbacks = std::move(callbacks);
  {
    std::lock_guard lock(state->mutex);
    // The thread holds the state: a thread left to end on its own still has it.
    state->thread = std::thread([state, opener = std::move(opener)] { state->run(opener); });
    // Kept apart from `thread`, because stop() moves `thread` out and onDeviceThread() must still
    // answer after that.
    state->threadId = state->thread.get_id();
  }
  std::unique_lock lock(state->mutex);
  state->readyCondition.wait(lock, [&] { return state->ready; });
  lock.unlock();
  return std::unique_ptr<HidDeviceThread>(new HidDeviceThread(std::move(state)));
}

HidDeviceThread::~HidDeviceThread() { stop(); }

hid::IoResult HidDeviceThread::openResult() const { return state_->openResult.load(); }

std::shared_ptr<hid::ReportChannel> HidDeviceThread::channel() const {
  std::lock_guard lock(state_->mutex);
  return state_->channel;
}

bool HidDeviceThread::onDeviceThread() const {
  std::lock_guard lock(state_->mutex);
  return std::this_thread::get_id() == state_->threadId;
}

void HidDeviceThread::stop() {
  std::thread thread;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopped) return;
    state_->stopped = true;
    thread = std::move(state_->thread);
  }
  // The mutex is free again here: run() takes it on its way out, and a join under the lock would
  // never return.
  state_->loop.stop();
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) {
    // A thread cannot join itself, so it is detached and ends once its loop returns.
    thread.detach();
  } else {
    thread.join();
  }
}

}  // namespace vurov
