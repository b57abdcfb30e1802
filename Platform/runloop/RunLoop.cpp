/*
 * Keeps two loop pointers: one per thread, set while a CurrentScope lives, and one for the
 * process, null until setMain().
 */
#include "Platform/runloop/RunLoop.h"

#include <atomic>

namespace runloop {
namespace {

thread_local RunLoop* tCurrent = nullptr;
std::atomic<RunLoop*> gMain{nullptr};

}  // namespace

RunLoop* RunLoop::current() { return tCurrent; }

RunLoop* RunLoop::main() { return gMain.load(std::memory_order_acquire); }

void RunLoop::setMain(RunLoop* loop) { gMain.store(loop, std::memory_order_release); }

RunLoop::CurrentScope::CurrentScope(RunLoop* loop) : previous_(tCurrent) { tCurrent = loop; }

// Scopes nest: an outer loop becomes current again.
RunLoop::CurrentScope::~CurrentScope() { tCurrent = previous_; }

}  // namespace runloop
