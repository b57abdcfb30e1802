/*
 * Picks a sink from the environment and puts a queue with the user's layout over it. A sink that
 * fails to open is replaced by an unavailable one carrying the reason, so callers get an object,
 * not null.
 */
#include "Platform/input/SystemOutput.h"

#include <cstdlib>

#include "Platform/input/JsonLineSink.h"
#include "Platform/input/UinputSink.h"
#include "Platform/input/XkbLayout.h"

namespace input {

std::unique_ptr<EventSink> makeSystemSink(const char* injectLog, const std::string& uinputPath) {
  std::string reason;
  // An empty path counts as unset and goes on to uinput.
  if (injectLog && *injectLog) {
    if (auto sink = JsonLineSink::open(injectLog, &reason)) return sink;
    return std::make_unique<UnavailableSink>(reason);
  }
  if (auto sink = UinputSink::open(uinputPath, &reason)) return sink;
  return std::make_unique<UnavailableSink>(reason);
}

std::unique_ptr<OutputQueue> makeSystemOutputQueue() {
  auto queue = OutputQueue::onOwnThread(makeSystemSink(std::getenv("CORV_INJECT_LOG")));
  queue->setKeyboardLayout(XkbLayout::system());
  return queue;
}

}  // namespace input
