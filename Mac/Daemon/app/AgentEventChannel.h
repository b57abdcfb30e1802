#pragma once
// One kind of the agent's events: whoever subscribed gets each one posted, in the order
// they subscribed, until its subscription ends. A post that no one takes is dropped (and
// says so).
// Any thread may subscribe, post and end a subscription, at any time while the channel
// lives: it is made before whatever posts to it or subscribes and ends after them all. A
// handler runs on the posting thread without the channel's lock held, so it may post,
// subscribe and end a subscription, its own too. Ending a subscription returns only once
// no call of its handler runs and none can start, so the handler's owner may go right
// after: the end waits for the calls under way on other threads, never for the call it is
// made from. Whoever ends a subscription must therefore hold nothing its handler waits for.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace agent {

// Ends a subscription as it goes (or when ended before).
class AgentEventSubscription {
 public:
  AgentEventSubscription() = default;
  explicit AgentEventSubscription(std::function<void()> end) : end_(std::move(end)) {}
  AgentEventSubscription(AgentEventSubscription&& other) noexcept : end_(std::exchange(other.end_, nullptr)) {}
  AgentEventSubscription& operator=(AgentEventSubscription&& other) noexcept {
    if (this != &other) {
      end();
      end_ = std::exchange(other.end_, nullptr);
    }
    return *this;
  }
  AgentEventSubscription(const AgentEventSubscription&) = delete;
  AgentEventSubscription& operator=(const AgentEventSubscription&) = delete;
  ~AgentEventSubscription() { end(); }

  void end() {
    if (auto end = std::exchange(end_, nullptr)) end();
  }

 private:
  std::function<void()> end_;
};

namespace event_handler_calls {
// The subscriptions whose handlers this thread is running, innermost last: an end made from
// one of them does not wait for that call.
inline thread_local std::vector<const void*> onThisThread;
}  // namespace event_handler_calls

template <class... Args>
class AgentEventChannel {
 public:
  using Handler = std::function<void(Args...)>;

  AgentEventChannel() = default;
  AgentEventChannel(const AgentEventChannel&) = delete;
  AgentEventChannel& operator=(const AgentEventChannel&) = delete;

  [[nodiscard]] AgentEventSubscription subscribe(Handler handler) {
    auto subscriber = std::make_shared<Subscriber>(std::move(handler));
    {
      std::lock_guard lock(state_->mutex);
      state_->subscribers.push_back(subscriber);
    }
    return AgentEventSubscription([weak = std::weak_ptr<State>(state_), subscriber] {
      if (const auto state = weak.lock()) state->end(*subscriber);
    });
  }

  // False when no one took it: no one subscribed, or every subscription ended meanwhile.
  bool post(Args... args) const {
    std::vector<std::shared_ptr<Subscriber>> subscribers;
    {
      std::lock_guard lock(state_->mutex);
      subscribers = state_->subscribers;
    }
    bool taken = false;
    for (const auto& subscriber : subscribers) taken = state_->call(*subscriber, args...) || taken;
    return taken;
  }

 private:
  // One subscription: its handler, and its calls under way (under the channel's lock).
  struct Subscriber {
    explicit Subscriber(Handler handler) : handler(std::move(handler)) {}
    Handler handler;
    std::size_t running = 0;
    bool ended = false;
  };

  struct State {
    std::mutex mutex;
    std::condition_variable callEnded;
    std::vector<std::shared_ptr<Subscriber>> subscribers;

    // Calls the handler unless its subscription has ended; false when it has.
    template <class... Passed>
    bool call(Subscriber& subscriber, Passed&... args) {
      {
        std::lock_guard lock(mutex);
        if (subscriber.ended) return false;
        ++subscriber.running;
      }
      struct Running {
        State& state;
        Subscriber& subscriber;
        explicit Running(State& state, Subscriber& subscriber) : state(state), subscriber(subscriber) {
          event_handler_calls::onThisThread.push_back(&subscriber);
        }
        ~Running() {
          event_handler_calls::onThisThread.pop_back();
          std::lock_guard lock(state.mutex);
          // An end waiting for the calls on other threads hears of each: the one it is made
          // from, if any, never ends before it.
          --subscriber.running;
          if (subscriber.ended) state.callEnded.notify_all();
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
      } running(*this, subscriber);
      subscriber.handler(args...);
      return true;
    }

    // No call starts from here on; returns once the calls under way on other threads have
    // ended. The handler is let go then (outside the lock: what it holds may end
    // subscriptions too), unless this end is made from one of its calls.
    void end(Subscriber& subscriber) {
      const auto& calls = event_handler_calls::onThisThread;
      const auto ownCalls = static_cast<std::size_t>(std::count(calls.begin(), calls.end(), &subscriber));
      Handler letGo;
      std::unique_lock lock(mutex);
      std::erase_if(subscribers, [&](const auto& entry) { return entry.get() == &subscriber; });
      subscriber.ended = true;
      callEnded.wait(lock, [&] { return subscriber.running == ownCalls; });
      if (ownCalls == 0) letGo = std::move(subscriber.handler);
      lock.unlock();
    }
  };
  const std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A question a room asks of whoever answers it (one at a time, the last to subscribe); the
// room's fallback answer while no one does.
template <class Result, class... Args>
class AgentEventQuestion {
 public:
  using Answerer = std::function<Result(Args...)>;

  explicit AgentEventQuestion(Result fallback) : fallback_(std::move(fallback)) {}
  AgentEventQuestion(const AgentEventQuestion&) = delete;
  AgentEventQuestion& operator=(const AgentEventQuestion&) = delete;

  [[nodiscard]] AgentEventSubscription answerWith(Answerer answerer) { return answers_.subscribe(std::move(answerer)); }

  Result ask(Args... args) const {
    std::optional<Result> answer;
    answers_.post(args..., answer);
    return answer ? std::move(*answer) : fallback_;
  }

 private:
  // Each answerer in turn; the last one's answer stands.
  class Answers {
   public:
    AgentEventSubscription subscribe(Answerer answerer) {
      return channel_.subscribe([answerer = std::move(answerer)](Args... args, std::optional<Result>& answer) {
        answer = answerer(args...);
      });
    }
    void post(Args... args, std::optional<Result>& answer) const { channel_.post(args..., answer); }

   private:
    AgentEventChannel<Args..., std::optional<Result>&> channel_;
  };
  Answers answers_;
  Result fallback_;
};

}  // namespace agent
