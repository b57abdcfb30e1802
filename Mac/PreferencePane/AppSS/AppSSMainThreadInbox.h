#pragma once
// Work handed to the main thread from any thread: posted under a lock, and run on the main
// thread's loop, which an eventfd wakes (the workers never touch Qt's objects). A post after
// the inbox's owner is gone is dropped.

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QSocketNotifier;

namespace prefpane {

class AppSSMainThreadInbox {
 public:
  // What a worker keeps to post: shared, so a post outlives the inbox safely.
  class Sender {
   public:
    void post(std::function<void()> work);

   private:
    friend class AppSSMainThreadInbox;
    struct State;
    std::shared_ptr<State> state_;
  };

  // Made on the main thread; `context` bounds the notifier.
  explicit AppSSMainThreadInbox(QObject* context);
  ~AppSSMainThreadInbox();
  AppSSMainThreadInbox(const AppSSMainThreadInbox&) = delete;
  AppSSMainThreadInbox& operator=(const AppSSMainThreadInbox&) = delete;

  Sender sender() const;

 private:
  void drain();

  std::shared_ptr<Sender::State> state_;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace prefpane
