#pragma once
// What the composition undoes when the scope that made something ends: declared right
// after the thing it undoes, it runs as that scope unwinds, after everything declared
// later has gone and before what it refers to goes, so the agent's parts end in the
// reverse order of their making rather than in a list written at the end by hand.

#include <functional>
#include <utility>

namespace agent {

class ScopeEnd {
 public:
  explicit ScopeEnd(std::function<void()> end) : end_(std::move(end)) {}
  ~ScopeEnd() {
    if (end_) end_();
  }
  ScopeEnd(const ScopeEnd&) = delete;
  ScopeEnd& operator=(const ScopeEnd&) = delete;

 private:
  std::function<void()> end_;
};

}  // namespace agent
