/*
 * Connects asynchronous results to the code that waits for them or follows them. A promise and its
 * futures share one state object: the promise completes it, get() and wait() block on it, and
 * then() attaches a callback that completes the promise of a new future. submit_impl builds the
 * same pieces for a callable handed straight to an executor. Handles count themselves in and out
 * of the state, so a new way of making a handle must pair one future_added() with one
 * future_removed(). With deadlock detection on, waits are checked against the state before they
 * block.
 */
#pragma once
// Future handles (one-shot `future`, `shared_future`) and the promise that completes
// them. Every handle registers with its shared state; when the last one goes and none
// read or ignored the result, the state reports an unobserved result. Continuations
// (`then`) never run on their own: they are handed as named jobs to the executor named
// with `on`, or to the thread pool.

#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/FutureError.h"
#include "CrossPlatform/vurov/Source/FutureSharedState.h"

namespace vurov {

template <class T>
class future;
template <class T>
class shared_future;
template <class T>
class promise;

namespace future_detail {

// Both kinds of state must convert to future_shared_state_void: then_impl and submit_impl hold the
// state under that type whatever T is.
template <class T>
using state_type =
    std::conditional_t<std::is_void_v<T>, future_shared_state_void, future_shared_state<T>>;

inline constexpr const char* kind_text(bool is_void) { return is_void ? "void" : "nonvoid"; }

}  // namespace future_detail

template <class T>
class future_base {
 public:
  using value_type = T;
  using state_type = future_detail::state_type<T>;
  using state_ptr = std::shared_ptr<state_type>;

  future_base() = default;
  future_base(state_ptr state, bool skip_check, bool already_counted);
  future_base(const future_base& other);
  future_base(future_base&& other);
  future_base& operator=(const future_base& other);
  future_base& operator=(future_base&& other);
  virtual ~future_base();

  // Checks the handle can be used; a one-shot future also becomes used.
  virtual void use();
  bool valid() const { return valid_; }

  // Waits, marks the result observed and returns the value (or rethrows the failure).
  std::add_lvalue_reference_t<T> get();
  // Waits without reading or marking the result observed.
  void wait();
  // Marks the result observed without reading it.
  void ignore();

  // Where continuations attached through this handle run.
  future_base& on(executor exec);
  // The object whose lifetime gates continuations attached through this handle.
  future_base& weakref(std::weak_ptr<void> owner);

  state_ptr get_shared_state() const { return state_; }

  template <class F>
  auto then(F f, std::string name);

 protected:
  template <class F>
  auto then_impl(F f, std::string name);
  void check_before_wait();
  void assign_from(const future_base& other, const char* removing, const char* adding);

  static constexpr bool kVoid = std::is_void_v<T>;

  state_ptr state_;
  // When set, check_before_wait() does nothing. It is set for a future taken from an already
  // completed promise and for the argument of a continuation.
  bool skip_check_ = false;
  bool valid_ = false;
  // The executor and the owner stay with this handle: construction and assignment from another
  // handle do not take them over. Call on() and weakref() on the very handle that then() is called
  // on.
  executor continuation_executor_;
  // Tells a handle without an owner from one whose owner is gone, since an empty weak_ptr also
  // reads as expired.
  bool has_weak_owner_ = false;
  std::weak_ptr<void> weak_owner_;
};

template <class T>
class future : public future_base<T> {
 public:
  using future_base<T>::future_base;
  // The using-declaration does not inherit default, copy and move constructors, so they are
  // declared here.
  future() = default;
  future(const future&) = default;
  future(future&&) = default;
  future& operator=(const future&) = default;
  future& operator=(future&&) = default;
  ~future() override = default;

  void use() override {
    future_base<T>::use();
    // The state stays attached, so get() can still read it after this call; a second use() throws.
    this->valid_ = false;
  }
  // Hides the base version to return the derived type, so that share() can follow in the same
  // chain of calls.
  future& on(executor exec) {
    future_base<T>::on(std::move(exec));
    return *this;
  }
  future& weakref(std::weak_ptr<void> owner) {
    future_base<T>::weakref(std::move(owner));
    return *this;
  }
  // Uses this future and returns a shared future over the same state.
  shared_future<T> share();
};

// Keeps the base use(), which leaves the handle valid, so the result can be read and continued
// repeatedly.
template <class T>
class shared_future : public future_base<T> {
 public:
  using future_base<T>::future_base;
  shared_future() = default;
  shared_future(const shared_future&) = default;
  shared_future(shared_future&&) = default;
  shared_future& operator=(const shared_future&) = default;
  shared_future& operator=(shared_future&&) = default;
  ~shared_future() override = default;

  shared_future& on(executor exec) {
    future_base<T>::on(std::move(exec));
    return *this;
  }
  shared_future& weakref(std::weak_ptr<void> owner) {
    future_base<T>::weakref(std::move(owner));
    return *this;
  }
};

template <class T>
class promise {
  // Stands in as the parameter type when T is void: a parameter of type void is ill-formed even in
  // an overload that its requires clause rules out.
  struct no_value {};
  using value_arg = std::conditional_t<std::is_void_v<T>, no_value, T>;

 public:
  using state_type = future_detail::state_type<T>;

  promise();
  // The source is left without a state, so its destructor returns at once and does not break the
  // promise that moved on.
  promise(promise&& other) noexcept
      : state_(std::move(other.state_)), delegated_(std::exchange(other.delegated_, false)) {}
  promise(const promise&) = delete;
  promise& operator=(const promise&) = delete;
  promise& operator=(promise&&) = delete;
  // Breaks the promise (broken_promise) unless it was fulfilled or delegated.
  ~promise();

  future<T> get_future();

  void set_value()
    requires std::is_void_v<T>
  {
    state_->set_value();
  }
  void set_value(value_arg value)
    requires(!std::is_void_v<T>)
  {
    state_->make_ready(std::move(value));
  }
  // Chains this promise to `source`: its state completes with the source's outcome.
  void set_value(future<T> source);
  void set_exception(std::exception_ptr error) { state_->set_exception(std::move(error)); }
  void set_parent(std::shared_ptr<future_shared_state_void> parent) { state_->set_parent(std::move(parent)); }

 private:
  template <class U>
  friend class promise;
  struct share_state {};
  // Makes a second promise on an existing state; the tag keeps this constructor apart from the
  // public ones.
  promise(share_state, std::shared_ptr<state_type> state) : state_(std::move(state)) {}

  std::shared_ptr<state_type> state_;
  // Set once another promise on the same state has taken over the duty to complete it; the
  // destructor then leaves the state alone.
  bool delegated_ = false;
};

// ---- ready-made futures -------------------------------------------------------------

template <class T>
future<std::decay_t<T>> make_ready_future(T&& value) {
  promise<std::decay_t<T>> p;
  // Completed before get_future(), which then finds a ready state and exempts the returned future
  // from the deadlock check.
  p.set_value(std::forward<T>(value));
  return p.get_future();
}

inline future<void> make_ready_future() {
  promise<void> p;
  p.set_value();
  return p.get_future();
}

template <class T>
future<T> make_exceptional_future(std::exception_ptr error) {
  promise<T> p;
  p.set_exception(std::move(error));
  return p.get_future();
}

template <class T, class E>
future<T> make_exceptional_future(E error) {
  return make_exceptional_future<T>(std::make_exception_ptr<E>(std::move(error)));
}

// ---- continuation kinds ----------------------------------------------------------------

template <class R>
struct continuation_result {
  using future_type = future<R>;
  static constexpr bool returns_future = false;
};
template <>
struct continuation_result<void> {
  using future_type = future<void>;
  static constexpr bool returns_future = false;
};
// Flattens one level: a callable returning future<int> makes then() return future<int>, not a
// future of a future. A shared_future does not match here and is carried as a plain value.
template <class U>
struct continuation_result<future<U>> {
  using future_type = future<U>;
  static constexpr bool returns_future = true;
};

// The future that `then` returns for a callable F on a source future of T.
template <class F, class T>
struct _ContinuationTypeTraits {
  using _CallResult = std::decay_t<std::invoke_result_t<F&, future<T>&>>;
  using _ThenRetType = typename continuation_result<_CallResult>::future_type;
};

namespace future_detail {

// Calls the callable and completes the promise according to what it returned.
template <class U, class Call>
void complete_with(promise<U>& p, Call&& call) {
  using R = std::decay_t<decltype(call())>;
  if constexpr (std::is_void_v<R>) {
    call();
    p.set_value();
  } else {
    // The type returned picks the overload: a plain value completes `p` at once, while a future<U>
    // delegates `p` to that future's outcome.
    p.set_value(call());
  }
}

// The body of a continuation job: marks the thread as running the continuation of
// `own_state`, runs `inner` through the invoker, and fails the promise with whatever
// comes out of it (including the refusals of the executors).
template <class U, class Inner>
void run_continuation(future_shared_state_void* own_state, const std::shared_ptr<job::invoker>& inv,
                      promise<U>& p, Inner&& inner) {
  // Saved and put back at the end, so that a continuation run inside another one on the same
  // thread gives the outer one its own state back.
  future_shared_state_void* saved = tl_continuation_promise_shared_state;
  tl_continuation_promise_shared_state = own_state;
  try {
    inv->run(inner);
  } catch (...) {
    try {
      p.set_exception(std::current_exception());
    } catch (const future_error&) {
      // Already completed: the first outcome stands.
    }
  }
  tl_continuation_promise_shared_state = saved;
}

}  // namespace future_detail

// ---- future_base ------------------------------------------------------------------------

template <class T>
future_base<T>::future_base(state_ptr state, bool skip_check, bool already_counted)
    : state_(std::move(state)), skip_check_(skip_check), valid_(true) {
  // A null state still leaves valid_ true; use() and wait() test the state as well and throw.
  if (!state_) return;
  // then() has registered this handle ahead of time, so that the state does not lose its last
  // handle before the continuation runs. Counting again would leave one registration over after
  // the destructor's future_removed().
  if (already_counted) {
    state_->future_log(kVoid ? "already counted future, void construct from state"
                             : "already counted future, nonvoid construct from state");
    return;
  }
  state_->detect_memory_overwrite();
  state_->future_added();
  state_->future_log(kVoid ? "added future, void construct from state"
                           : "added future, nonvoid construct from state");
}

template <class T>
future_base<T>::future_base(const future_base& other)
    : state_(other.state_), skip_check_(other.skip_check_), valid_(other.valid_) {
  if (!state_) return;
  state_->detect_memory_overwrite();
  state_->future_added();
  state_->future_log(kVoid ? "added future, void construct from future"
                           : "added future, nonvoid construct from future");
}

template <class T>
future_base<T>::future_base(future_base&& other)
    : state_(other.state_), skip_check_(other.skip_check_), valid_(other.valid_) {
  // A moved-from handle keeps its state and stays registered.
  if (!state_) return;
  state_->detect_memory_overwrite();
  state_->future_added();
  state_->future_log(kVoid ? "added future, void move" : "added future, nonvoid move");
}

template <class T>
void future_base<T>::assign_from(const future_base& other, const char* removing, const char* adding) {
  // Without this test, a sole handle assigned to itself would deregister first, and the state
  // could report an unobserved result although the handle lives on.
  if (this == &other) return;
  // Takes hold of the new state before the old registration is given up, whatever future_removed()
  // sets off.
  state_ptr keep = other.state_;
  if (state_) {
    state_->future_log(removing);
    state_->future_removed();
  }
  skip_check_ = other.skip_check_;
  valid_ = other.valid_;
  state_ = std::move(keep);
  if (state_) {
    state_->detect_memory_overwrite();
    state_->future_added();
    state_->future_log(adding);
  }
}

template <class T>
future_base<T>& future_base<T>::operator=(const future_base& other) {
  assign_from(other, kVoid ? "removing future, void assignment" : "removing future, nonvoid assignment",
              kVoid ? "added future, void assignment" : "added future, nonvoid assignment");
  return *this;
}

template <class T>
future_base<T>& future_base<T>::operator=(future_base&& other) {
  assign_from(other,
              kVoid ? "removing future, void move assignment" : "removing future, nonvoid move assignment",
              kVoid ? "added future, void move assignment" : "added future, nonvoid move assignment");
  return *this;
}

template <class T>
future_base<T>::~future_base() {
  if (!state_) return;
  state_->future_log(kVoid ? "removing future, void destructor" : "removing future, nonvoid destructor");
  state_->future_removed();
}

template <class T>
void future_base<T>::use() {
  if (!valid_ || !state_) throw_future_err_no_state("vurov future not valid");
}

template <class T>
void future_base<T>::check_before_wait() {
  if (!executor::g_deadlock_detection || skip_check_) return;
  // Without a state there is nothing to analyse, so just the thread's must-not-block mark is
  // tested. If that is clear, get() and wait() go on to throw the no-state error themselves.
  if (state_) {
    state_->deadlock_check();
  } else if (tl_must_not_block) {
    throw_future_err_must_not_wait("vurov waiting in context which must not block");
  }
}

template <class T>
std::add_lvalue_reference_t<T> future_base<T>::get() {
  // Comes before use(), so that a one-shot future refused by the deadlock check is still valid
  // afterwards.
  check_before_wait();
  use();
  if constexpr (kVoid) {
    state_->get();
  } else {
    return state_->get_value();
  }
}

template <class T>
void future_base<T>::wait() {
  check_before_wait();
  // use() is not called, so waiting does not consume a one-shot future and also works on one that
  // then() has already used.
  if (!state_) throw_future_err_no_state("vurov future not valid");
  state_->wait();
}

template <class T>
void future_base<T>::ignore() {
  use();
  state_->ignore();
}

template <class T>
future_base<T>& future_base<T>::on(executor exec) {
  continuation_executor_ = std::move(exec);
  return *this;
}

template <class T>
future_base<T>& future_base<T>::weakref(std::weak_ptr<void> owner) {
  weak_owner_ = std::move(owner);
  has_weak_owner_ = true;
  return *this;
}

template <class T>
template <class F>
auto future_base<T>::then(F f, std::string name) {
  // Comes first, so an invalid handle throws before the count changes, and a one-shot future takes
  // a single continuation.
  use();
  state_->future_added();  // the registration of the continuation's argument future
  state_->future_log("added future, nonvoid then");
  return then_impl(std::move(f), std::move(name));
}

template <class T>
template <class F>
auto future_base<T>::then_impl(F f, std::string name) {
  using Result = typename _ContinuationTypeTraits<F, T>::_ThenRetType;
  using U = typename Result::value_type;

  // The shared pointer lets the body be copied although a promise cannot be. If the last copy of
  // the body goes without having run, ~promise completes the state with broken_promise, so `next`
  // does not stay pending.
  auto p = std::make_shared<promise<U>>();
  p->set_parent(state_);
  Result next = p->get_future();
  auto inv = job::invoker::create();
  // Called through the pointer as a non-const F&, so a mutable callable works although the body
  // itself is not mutable.
  auto callable = std::make_shared<F>(std::move(f));
  if (executor::g_deadlock_detection) {
    next.get_shared_state()->add_required_executor(continuation_executor_);
  }
  // The raw pointer stays valid inside the body, because `p`, captured beside it, holds the same
  // state.
  future_shared_state_void* next_state = next.get_shared_state().get();
  state_ptr source = state_;
  auto body = [p, inv, callable, source, next_state] {
    future_detail::run_continuation(next_state, inv, *p, [&] {
      // The source has completed when this runs, so get() in the callable need not pass the
      // deadlock check. The last flag matches the future_added() made in then().
      future<T> argument(source, true, true);
      future_detail::complete_with(*p, [&] { return (*callable)(argument); });
    });
  };
  state_->add_callback(std::move(body), inv, std::move(name), continuation_executor_, has_weak_owner_,
                       weak_owner_);
  return next;
}

template <class T>
shared_future<T> future<T>::share() {
  use();
  // The new handle registers itself; this one is used up but stays registered until it is
  // destroyed.
  return shared_future<T>(this->state_, this->skip_check_, false);
}

// ---- promise ----------------------------------------------------------------------------

template <class T>
promise<T>::promise() : state_(std::make_shared<state_type>()) {
  state_->future_log("promise ctor");
}

template <class T>
promise<T>::~promise() {
  // The state is null after a move.
  if (!state_) return;
  if (!delegated_ && !state_->is_ready()) {
    state_->future_log("promise dtor break promise");
    try {
      state_->set_exception(std::make_exception_ptr(future_error(future_errc::broken_promise)));
    } catch (const future_error& error) {
      // Completed meanwhile by another thread: nothing is broken.
      if (error.code() != future_errc::promise_already_satisfied) std::terminate();
    }
  }
  state_->future_log("promise dtor exit");
}

template <class T>
future<T> promise<T>::get_future() {
  state_->future_log("promise get_future");
  // Readiness is judged at this moment: a future taken earlier keeps its deadlock check even if
  // the promise completes later.
  return future<T>(state_, state_->is_ready(), false);
}

template <class T>
void promise<T>::set_value(future<T> source) {
  // Checked before delegated_ is set. If then() were the first to throw, the destructor would
  // already take the promise as delegated and no longer break it.
  if (!source.valid()) throw_future_err_no_state("vurov future not valid");
  state_->future_log("promise delegating");
  // `forward` has delegated_ false, so if the unwrap job is dropped unrun, its destructor breaks
  // the shared state. Plain new is used because make_shared cannot reach the private constructor.
  auto forward = std::shared_ptr<promise<T>>(new promise<T>(share_state{}, state_));
  delegated_ = true;
  // Replaces any executor set on `source` before.
  source.on(immediate());
  auto unwrap = source.then(
      [forward](future<T> argument) {
        try {
          if constexpr (std::is_void_v<T>) {
            argument.get();
            forward->set_value();
          } else {
            // get() yields an lvalue, so the value is copied out of the source state: delegating
            // needs a copyable T.
            forward->set_value(argument.get());
          }
        } catch (...) {
          forward->set_exception(std::current_exception());
        }
      },
      "unwrap future");
  // then() made the source the parent of `unwrap`, so the chain now leads from this state through
  // `unwrap` to the source.
  state_->set_parent(unwrap.get_shared_state());
  if (executor::g_deadlock_detection) {
    state_->add_required_executor(unwrap.get_shared_state()->get_required());
  }
  // The outcome travels through `forward`, so nobody reads this future; ignoring it keeps its
  // state from reporting an unobserved result.
  unwrap.ignore();
}

// ---- running a callable as a job --------------------------------------------------------

template <class F>
auto continuable::run_impl(F f, std::string name) const {
  return submit_impl(std::move(f), std::move(name), false);
}

template <class F>
auto continuable::dispatch_impl(F f, std::string name) const {
  return submit_impl(std::move(f), std::move(name), true);
}

template <class F>
auto continuable::submit_impl(F f, std::string name, bool dispatch) const {
  using Result = typename continuation_result<std::decay_t<std::invoke_result_t<F&>>>::future_type;
  using U = typename Result::value_type;

  // Built like then_impl, but with no source state: no parent is set and the callable gets no
  // argument.
  auto p = std::make_shared<promise<U>>();
  Result next = p->get_future();
  auto inv = job::invoker::create();
  auto callable = std::make_shared<F>(std::move(f));
  if (executor::g_deadlock_detection) {
    next.get_shared_state()->add_required_executor(executor(get_executor_impl()));
  }
  future_shared_state_void* next_state = next.get_shared_state().get();
  job work(
      [p, inv, callable, next_state] {
        // An exception from the callable is stored in `p` and so reaches `next`, not the executor
        // that runs the job.
        future_detail::run_continuation(next_state, inv, *p, [&] {
          future_detail::complete_with(*p, [&] { return (*callable)(); });
        });
      },
      inv, std::move(name));
  // `next` was taken above, so the job may run to its end inside either call without the result
  // being lost.
  if (dispatch) {
    dispatch_job(std::move(work));
  } else {
    run_job(std::move(work));
  }
  return next;
}

}  // namespace vurov
