#include "Platform/runloop/StackFiber.h"

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>
#include <cstdio>
#include <cstdlib>
#include <utility>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define CORV_FIBER_ASAN 1
#endif
#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#define CORV_FIBER_TSAN 1
#endif

namespace runloop {
namespace {

namespace context = boost::context;

thread_local StackFiber* tl_current = nullptr;

}  // namespace

// The fiber's stack and the two ends of each switch, with what the sanitizers are told.
struct StackFiber::Switches {
  // Allocates the fiber's stack through Boost's guarded allocator and keeps its bounds.
  struct RecordingStack {
    context::protected_fixedsize_stack stacks;
    context::stack_context* bounds;
    context::stack_context allocate() { return *bounds = stacks.allocate(); }
    void deallocate(context::stack_context& stack) noexcept { stacks.deallocate(stack); }
  };

  std::function<void()> work;
  std::size_t stackSize;
  context::stack_context stack{};
  context::fiber fiber;   // the suspended work, while it is not running
  context::fiber caller;  // the resumer, while the work runs
  bool started = false;
  bool finished = false;
  std::exception_ptr escaped;
  // The resumer's stack as AddressSanitizer reported it at the switch into the fiber.
  const void* callerBottom = nullptr;
  std::size_t callerSize = 0;
  void* tsanFiber = nullptr;
  void* tsanCaller = nullptr;

  const void* stackBottom() const { return static_cast<const char*>(stack.sp) - stack.size; }

  // Into the fiber: called on the resumer's side.
  void enter() {
#if CORV_FIBER_TSAN
    tsanCaller = __tsan_get_current_fiber();
    __tsan_switch_to_fiber(tsanFiber, 0);
#endif
#if CORV_FIBER_ASAN
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, stackBottom(), stack.size);
#endif
    fiber = std::move(fiber).resume();
#if CORV_FIBER_ASAN
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
  }

  // Back to the resumer: called on the fiber; `last` when the work has ended.
  void leave(bool last) {
#if CORV_FIBER_TSAN
    __tsan_switch_to_fiber(tsanCaller, 0);
#endif
#if CORV_FIBER_ASAN
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(last ? nullptr : &fake, callerBottom, callerSize);
#endif
    if (last) return;  // the entry's return makes the switch
    caller = std::move(caller).resume();
#if CORV_FIBER_ASAN
    __sanitizer_finish_switch_fiber(fake, &callerBottom, &callerSize);
#endif
  }

  // The first code on the fiber's stack.
  context::fiber run(context::fiber&& resumer) {
    caller = std::move(resumer);
#if CORV_FIBER_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &callerBottom, &callerSize);
#endif
    try {
      work();
    } catch (const context::detail::forced_unwind&) {
      throw;
    } catch (...) {
      escaped = std::current_exception();
    }
    work = nullptr;
    finished = true;
    leave(true);
    return std::move(caller);
  }
};

StackFiber::StackFiber(std::function<void()> work, std::size_t stackSize) : switches_(std::make_unique<Switches>()) {
  switches_->work = std::move(work);
  switches_->stackSize = stackSize;
}

StackFiber::~StackFiber() {
  if (switches_->started && !switches_->finished) {
    std::fprintf(stderr, "StackFiber: destroyed while its work is suspended\n");
    std::abort();
  }
#if CORV_FIBER_TSAN
  if (switches_->tsanFiber) __tsan_destroy_fiber(switches_->tsanFiber);
#endif
}

bool StackFiber::resume() {
  Switches& s = *switches_;
  if (s.finished) return true;
  if (tl_current == this) {
    std::fprintf(stderr, "StackFiber: resumed from inside itself\n");
    std::abort();
  }
  if (!s.started) {
    s.started = true;
#if CORV_FIBER_TSAN
    s.tsanFiber = __tsan_create_fiber(0);
#endif
    Switches* self = &s;
    s.fiber = context::fiber(std::allocator_arg, Switches::RecordingStack{context::protected_fixedsize_stack(s.stackSize), &s.stack},
                             [self](context::fiber&& resumer) { return self->run(std::move(resumer)); });
  }
  StackFiber* outer = std::exchange(tl_current, this);
  s.enter();
  tl_current = outer;
  if (s.finished && s.escaped) std::rethrow_exception(std::exchange(s.escaped, nullptr));
  return s.finished;
}

void StackFiber::suspend() {
  if (tl_current != this) {
    std::fprintf(stderr, "StackFiber: suspended from outside itself\n");
    std::abort();
  }
  switches_->leave(false);
}

bool StackFiber::started() const { return switches_->started; }
bool StackFiber::finished() const { return switches_->finished; }
StackFiber* StackFiber::current() { return tl_current; }

}  // namespace runloop
