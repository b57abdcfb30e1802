#include "CrossPlatform/vurov/Source/CooperativeWait.h"

#include <utility>

namespace vurov {
namespace {
thread_local cooperative_waiter* tl_cooperative_waiter = nullptr;
}  // namespace

cooperative_waiter* current_cooperative_waiter() { return tl_cooperative_waiter; }

cooperative_waiter* set_cooperative_waiter(cooperative_waiter* waiter) {
  return std::exchange(tl_cooperative_waiter, waiter);
}

}  // namespace vurov
