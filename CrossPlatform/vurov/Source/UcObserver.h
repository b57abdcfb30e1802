#pragma once
// Observer of the system diverting keyboard or pointer input to another computer. Linux
// desktops have no such diversion: the default source never reports one. Tests, and a
// platform that gains one, hand in a source of their own.
//
//   enable(callback)   once per observer: reads the state and calls back at once, then
//                      on every change the source reports
//   is_*_diverted      the state last read

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace vurov {

class InputDiversionSource {
 public:
  struct State {
    bool keyboard = false;
    bool mouse = false;
  };
  virtual ~InputDiversionSource() = default;
  virtual State state() = 0;
  // Calls `changed` after each change until the returned token is dropped.
  virtual std::shared_ptr<void> watch(std::function<void()> changed) = 0;
};

// A source that never reports a diversion.
std::shared_ptr<InputDiversionSource> no_input_diversion();

class uc_observer {
 public:
  explicit uc_observer(std::shared_ptr<InputDiversionSource> source = no_input_diversion());
  ~uc_observer();

  void set_source(std::shared_ptr<InputDiversionSource> source);
  // The first call reads the state and calls `callback`; later calls do nothing.
  void enable(std::function<void()> callback);
  bool enabled() const { return m_enabled; }
  bool is_keyboard_diverted() const { return m_keyboard; }
  bool is_mouse_diverted() const { return m_mouse; }

 private:
  void read_state();

  std::mutex m_mutex;
  std::shared_ptr<InputDiversionSource> m_source;
  std::shared_ptr<void> m_watch;
  std::atomic<bool> m_enabled{false};
  std::atomic<bool> m_keyboard{false};
  std::atomic<bool> m_mouse{false};
};

}  // namespace vurov
