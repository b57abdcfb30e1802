#include "CrossPlatform/vurov/Source/UcObserver.h"

namespace vurov {
namespace {

class NoInputDiversion : public InputDiversionSource {
 public:
  State state() override { return {}; }
  std::shared_ptr<void> watch(std::function<void()>) override { return nullptr; }
};

}  // namespace

std::shared_ptr<InputDiversionSource> no_input_diversion() {
  static const auto source = std::make_shared<NoInputDiversion>();
  return source;
}

uc_observer::uc_observer(std::shared_ptr<InputDiversionSource> source) : m_source(std::move(source)) {}

uc_observer::~uc_observer() {
  std::shared_ptr<void> watch;
  {
    std::lock_guard lock(m_mutex);
    watch.swap(m_watch);
  }
}

void uc_observer::set_source(std::shared_ptr<InputDiversionSource> source) {
  std::lock_guard lock(m_mutex);
  if (!m_enabled) m_source = std::move(source);
}

void uc_observer::read_state() {
  std::shared_ptr<InputDiversionSource> source;
  {
    std::lock_guard lock(m_mutex);
    source = m_source;
  }
  const auto state = source ? source->state() : InputDiversionSource::State{};
  m_keyboard = state.keyboard;
  m_mouse = state.mouse;
}

void uc_observer::enable(std::function<void()> callback) {
  std::shared_ptr<InputDiversionSource> source;
  {
    std::lock_guard lock(m_mutex);
    if (m_enabled.exchange(true)) return;
    source = m_source;
  }
  read_state();
  if (source) {
    auto watch = source->watch([this, callback] {
      read_state();
      callback();
    });
    std::lock_guard lock(m_mutex);
    m_watch = std::move(watch);
  }
  callback();
}

}  // namespace vurov
