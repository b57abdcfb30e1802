#pragma once
// One kind of the agent's events: whoever subscribed gets each one posted, in the order
// they subscribed, until its subscription ends. A post that no one takes is dropped (and
// says so). Subscribing and ending a subscription happen on the main loop while no post
// is under way on another thread: the bus face subscribes before the rooms report and ends
// its subscriptions after they stopped.

#include <cstdint>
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

template <class... Args>
class AgentEventChannel {
 public:
  using Handler = std::function<void(Args...)>;

  AgentEventChannel() = default;
  AgentEventChannel(const AgentEventChannel&) = delete;
  AgentEventChannel& operator=(const AgentEventChannel&) = delete;

  [[nodiscard]] AgentEventSubscription subscribe(Handler handler) {
    std::lock_guard lock(state_->mutex);
    const std::uint64_t id = ++state_->lastId;
    state_->handlers.push_back({id, std::make_shared<Handler>(std::move(handler))});
    return AgentEventSubscription([weak = std::weak_ptr<State>(state_), id] {
      if (const auto state = weak.lock()) {
        std::lock_guard lock(state->mutex);
        std::erase_if(state->handlers, [id](const Entry& entry) { return entry.id == id; });
      }
    });
  }

  // False when no one subscribed.
  bool post(Args... args) const {
    std::vector<std::shared_ptr<Handler>> handlers;
    {
      std::lock_guard lock(state_->mutex);
      for (const Entry& entry : state_->handlers) handlers.push_back(entry.handler);
    }
    for (const auto& handler : handlers) (*handler)(args...);
    return !handlers.empty();
  }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<Handler> handler;
  };
  struct State {
    std::mutex mutex;
    std::uint64_t lastId = 0;
    std::vector<Entry> handlers;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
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
