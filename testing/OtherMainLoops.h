#pragma once
// For a test of code handed its loop: runs `body` once with the process's main loop set to
// another loop (`elsewhere`, which the body may check is never asked) and once with none
// set, so that code still reading the process's loop instead of the one it was handed
// fails either way. The process's main loop is unset afterwards.

#include <gtest/gtest.h>

#include <functional>

#include "Platform/runloop/ManualRunLoop.h"

namespace corv::testing {

inline void withEachOtherMainLoop(const std::function<void(runloop::ManualRunLoop& elsewhere)>& body) {
  runloop::ManualRunLoop elsewhere;
  for (runloop::RunLoop* main : {static_cast<runloop::RunLoop*>(&elsewhere), static_cast<runloop::RunLoop*>(nullptr)}) {
    SCOPED_TRACE(main ? "another main loop" : "no main loop");
    runloop::RunLoop::setMain(main);
    body(elsewhere);
  }
  runloop::RunLoop::setMain(nullptr);
}

}  // namespace corv::testing
