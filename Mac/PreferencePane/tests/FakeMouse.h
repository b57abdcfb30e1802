#pragma once
// A mouse of the maker's as the fake agent lists it, for the window's tests.

#include <cstdint>
#include <string>

#include "Mac/Daemon/app/tests/FakeDeviceObject.h"

namespace prefpane::testing {

// A mouse of the maker's, as the simulator would serve it.
inline agent::testing::FakeDeviceObject fakeMouse(std::uint32_t pid, const std::string& name) {
  agent::testing::FakeDeviceObject d;
  d.model = pid;
  d.product = pid;
  d.unit = 0x1A2B0000 + pid;
  d.extended = 1;
  d.bus = 2;
  d.path = "sim:receiver/" + std::to_string(pid);
  d.name = name;
  d.serial = "SN-" + std::to_string(pid);
  d.firmware = "RQM 1.2.3";
  d.identity = agent::testing::FakeDeviceObject::TypeAndName{3, name};
  return d;
}

}  // namespace prefpane::testing
