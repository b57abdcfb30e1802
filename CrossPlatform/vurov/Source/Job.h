#pragma once
// A unit of work handed to an executor: the work, a name for traces, and the invoker,
// the chain of conditions (layered executors, owner gates) under which the work runs.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace vurov {

class job {
 public:
  class invoker {
   public:
    using work_type = std::function<void()>;
    using wrapper_type = std::function<void(work_type)>;

    static std::shared_ptr<invoker> create();

    // A new invoker that takes over this one's wrapper and name; this one is left bare.
    std::shared_ptr<invoker> extract();
    void inject(wrapper_type wrapper, std::string name);

    // Runs the work through the wrapper, or directly when there is none.
    template <class Work>
    void run(Work&& work) const {
      if (wrapper_) {
        wrapper_(work_type(std::forward<Work>(work)));
      } else {
        work();
      }
    }

    bool has_wrapper() const { return static_cast<bool>(wrapper_); }
    const std::string& name() const { return name_; }

   private:
    wrapper_type wrapper_;
    std::string name_;
  };

  job() = default;
  job(std::function<void()> work, std::shared_ptr<invoker> inv, std::string name);

  explicit operator bool() const { return static_cast<bool>(work_); }

  // Calls the work on this thread; a job without work throws std::bad_function_call.
  void execute() const;

  std::string name() const { return name_; }
  std::shared_ptr<invoker> get_invoker() const { return invoker_; }

  // Delivers a failure: the work runs at once and its invoker rethrows `error`.
  void fail(std::exception_ptr error);

 private:
  std::function<void()> work_;
  std::string name_;
  std::shared_ptr<invoker> invoker_;
};

}  // namespace vurov
