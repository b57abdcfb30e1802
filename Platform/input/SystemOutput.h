#pragma once
// The agent's output queue: on its own thread, with the sink the environment asks for
// and the user's keyboard layout.
// - CORV_INJECT_LOG=<file>: the JSON log (nothing touches uinput, even when the file
//   cannot be opened: the injector is then unavailable);
// - else the uinput devices, when /dev/uinput lets us create them;
// - else no output: the injector reports itself unavailable.

#include <memory>
#include <string>

#include "Platform/input/EventSink.h"
#include "Platform/input/OutputQueue.h"

namespace input {

std::unique_ptr<EventSink> makeSystemSink(const char* injectLog, const std::string& uinputPath = "/dev/uinput");
// makeSystemSink(getenv("CORV_INJECT_LOG")) and XkbLayout::system().
std::unique_ptr<OutputQueue> makeSystemOutputQueue();

}  // namespace input
