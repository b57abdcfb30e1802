#pragma once
// A run loop that one thread runs until told to stop and to which other threads hand
// tasks. The container makes a new one (RunLoopApple, with the next id) for every request.

#include <atomic>
#include <cstdint>
#include <functional>

namespace corvane {

class RunLoop {
 public:
  explicit RunLoop(std::uint64_t id = 0) : id_(id) {}
  virtual ~RunLoop() = default;

  // Runs the loop on the calling thread until StopLoop.
  virtual void StartLoop() = 0;
  // Ends the loop; from any thread, returns at once.
  virtual void StopLoop() = 0;
  // Runs `task` on the loop's thread; from any thread, returns at once.
  virtual void ScheduleTask(std::function<void()> task) = 0;

  // Runs the loop on the calling thread until a character arrives on standard input (or
  // the loop is stopped otherwise).
  void RunInteractive();

  std::uint64_t Id() const { return id_; }

  // The id the next run loop of the container gets.
  static std::atomic<std::uint64_t> g_last_id;

 private:
  std::uint64_t id_;
};

}  // namespace corvane
