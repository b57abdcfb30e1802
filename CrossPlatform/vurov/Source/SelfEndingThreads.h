#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>

namespace vurov {

// Threads that may end the object owning them: a device's write thread can drop the
// device's last reference, then runs the device's teardown (its last cache write) and
// detaches itself. Such threads are started here and counted until they have exited, so
// whoever ends the library (its shutdown, a test) can wait for that work to finish before
// the process goes on.
namespace self_ending_threads {

// Starts `body` on a new thread, counted from now until the thread has exited.
std::thread start(std::function<void()> body);

// How many of those threads have not exited yet.
size_t running();

// Waits until every counted thread has exited; false when `limit` passed first. Under a
// cooperative waiter (CooperativeWait.h) the calling sequence is suspended meanwhile, not
// its thread.
bool wait_until_none(std::chrono::milliseconds limit);

}  // namespace self_ending_threads
}  // namespace vurov
