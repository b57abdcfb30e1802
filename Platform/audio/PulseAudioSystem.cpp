/*
 * Turns libpulse's asynchronous calls into blocking ones. A caller takes callMutex_, then the main
 * loop's lock, makes sure of a connection, starts an operation and sleeps in waitFor() until a
 * callback on the loop's thread has filled a result on the caller's stack and signalled. Changes
 * travel the other way: a callback copies the handler under eventsMutex_ and runs it on the loop's
 * thread. sources() is what creates the main loop; until then setSourceMute() fails and
 * subscribe() only remembers the wish.
 */
#include "Platform/audio/PulseAudioSystem.h"

#include <pulse/pulseaudio.h>

#include <cstdio>

namespace audio {

namespace {

void logLine(const char* text) { std::fprintf(stderr, "audio: %s\n", text); }

// Waits (the main loop's lock held) until the operation has run; false without one.
bool waitFor(pa_threaded_mainloop* loop, pa_operation* operation) {
  // Null means the request could not be started. Otherwise each wait gives up the loop's lock so
  // that callbacks can run, and the state is tested again because a signal may have been meant for
  // something else.
  if (!operation) return false;
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop);
  pa_operation_unref(operation);
  return true;
}

struct SourceList {
  pa_threaded_mainloop* loop;
  std::vector<AudioSource> sources;
};

// ok stays false unless the server says yes, so a refused request and one never sent look the same
// to the caller.
struct Success {
  pa_threaded_mainloop* loop;
  bool ok = false;
};

}  // namespace

struct PulseAudioSystem::Callbacks {
  // Wakes connectLocked() at each step of connecting, and a waitFor() whose operation ends because
  // the connection dropped.
  static void state(pa_context*, void* data) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(data), 0);
  }
  static void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* list = static_cast<SourceList*>(data);
    // eol is nonzero at the end of the list or on an error; no source comes with it, and the
    // waiting caller is woken.
    if (eol != 0 || !info) {
      pa_threaded_mainloop_signal(list->loop, 0);
      return;
    }
    list->sources.push_back({info->name ? info->name : "", info->mute != 0, info->monitor_of_sink != PA_INVALID_INDEX});
  }
  static void success(pa_context*, int ok, void* data) {
    auto* result = static_cast<Success*>(data);
    result->ok = ok != 0;
    pa_threaded_mainloop_signal(result->loop, 0);
  }
  // Runs on the main loop's thread.
  static void subscription(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* data) {
    auto* self = static_cast<PulseAudioSystem*>(data);
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SOURCE) return;
    const auto kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (kind == PA_SUBSCRIPTION_EVENT_CHANGE) {
      // The event carries just an index, so the source itself is asked for its mute. This thread
      // runs the loop and must not wait; changedSource() gets the answer. Dropping the reference
      // does not cancel the request.
      if (pa_operation* op = pa_context_get_source_info_by_index(context, index, changedSource, self))
        pa_operation_unref(op);
      return;
    }
    std::function<void()> changed;
    {
      // Copied under the mutex and called outside it, so no handler runs with eventsMutex_ held. A
      // handler must not call sources() or setSourceMute(), which would wait for the very thread
      // it runs on.
      std::lock_guard lock(self->eventsMutex_);
      changed = self->events_.sourcesChanged;
    }
    if (changed) changed();
  }
  static void changedSource(pa_context*, const pa_source_info* info, int eol, void* data) {
    if (eol != 0 || !info || !info->name) return;
    auto* self = static_cast<PulseAudioSystem*>(data);
    std::function<void(const std::string&, bool)> changed;
    {
      std::lock_guard lock(self->eventsMutex_);
      changed = self->events_.sourceMuteChanged;
    }
    if (changed) changed(info->name, info->mute != 0);
  }
};

PulseAudioSystem::PulseAudioSystem(std::string server) : server_(std::move(server)) {}

PulseAudioSystem::~PulseAudioSystem() {
  std::lock_guard lock(callMutex_);
  if (!loop_) return;
  pa_threaded_mainloop_lock(loop_);
  disconnectLocked();
  // Stopping waits for the loop's thread to end, and that thread needs this lock to get there.
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

bool PulseAudioSystem::connectLocked() {
  if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
  // A context that failed or ended cannot be connected again, so it is replaced.
  disconnectLocked();
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Corvane");
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Corvane", properties);
  pa_proplist_free(properties);
  if (!context_) return false;
  pa_context_set_state_callback(context_, Callbacks::state, loop_);
  if (pa_context_connect(context_, server_.empty() ? nullptr : server_.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    disconnectLocked();
    return false;
  }
  // Each wait ends with a change signalled by Callbacks::state. A good state other than ready
  // means the connection is still being made.
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) {
      logLine("the sound server cannot be reached");
      disconnectLocked();
      return false;
    }
    pa_threaded_mainloop_wait(loop_);
  }
  pa_context_set_subscribe_callback(context_, Callbacks::subscription, this);
  // A subscription belongs to its connection, so a new connection has to ask again.
  if (subscribed_) {
    if (pa_operation* op = pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr))
      pa_operation_unref(op);
  }
  return true;
}

void PulseAudioSystem::disconnectLocked() {
  if (!context_) return;
  // The callbacks go first because disconnecting changes the state and would itself call back.
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_set_subscribe_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
}

std::optional<std::vector<AudioSource>> PulseAudioSystem::sources() {
  std::lock_guard lock(callMutex_);
  if (!loop_) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) return std::nullopt;
  }
  pa_threaded_mainloop_lock(loop_);
  std::optional<std::vector<AudioSource>> result;
  if (connectLocked()) {
    // The callback writes into this stack frame, so the frame must outlast the operation;
    // waitFor() sees to that.
    SourceList list{loop_, {}};
    if (waitFor(loop_, pa_context_get_source_info_list(context_, Callbacks::sourceInfo, &list)))
      result = std::move(list.sources);
  }
  pa_threaded_mainloop_unlock(loop_);
  return result;
}

bool PulseAudioSystem::setSourceMute(const std::string& name, bool mute) {
  std::lock_guard lock(callMutex_);
  if (!loop_) return false;
  pa_threaded_mainloop_lock(loop_);
  Success result{loop_};
  if (connectLocked())
    waitFor(loop_, pa_context_set_source_mute_by_name(context_, name.c_str(), mute ? 1 : 0, Callbacks::success, &result));
  pa_threaded_mainloop_unlock(loop_);
  return result.ok;
}

void PulseAudioSystem::subscribe(Events events) {
  {
    // The handlers are in place before the server is asked, so the first event finds them.
    std::lock_guard lock(eventsMutex_);
    events_ = std::move(events);
  }
  std::lock_guard lock(callMutex_);
  subscribed_ = true;
  if (!loop_) return;  // subscribed at the connection
  pa_threaded_mainloop_lock(loop_);
  Success result{loop_};
  if (connectLocked())
    waitFor(loop_, pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SOURCE, Callbacks::success, &result));
  pa_threaded_mainloop_unlock(loop_);
}

void PulseAudioSystem::unsubscribe() {
  std::lock_guard lock(callMutex_);
  subscribed_ = false;
  if (loop_) {
    pa_threaded_mainloop_lock(loop_);
    // No connection is made just to end a subscription.
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY) {
      Success result{loop_};
      waitFor(loop_, pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_NULL, Callbacks::success, &result));
    }
    pa_threaded_mainloop_unlock(loop_);
  }
  std::lock_guard events(eventsMutex_);
  events_ = {};
}

}  // namespace audio
