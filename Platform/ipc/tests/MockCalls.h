#pragma once
// What a python3-dbusmock object was asked: the calls it recorded, read through its mock
// interface.

#include <sdbus-c++/sdbus-c++.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ipc/tests/DbusMockTemplate.h"

namespace ipc::testing {

// One recorded call: the method's name and its arguments.
struct MockCall {
  std::string method;
  std::vector<sdbus::Variant> args;
};

// The calls the object at `path` of the mock's `service` received, oldest first.
inline std::vector<MockCall> recordedCalls(DbusMockTemplate& mock, const std::string& service,
                                           const std::string& path) {
  auto object = sdbus::createProxy(mock.connection(), service, path);
  std::vector<sdbus::Struct<std::uint64_t, std::string, std::vector<sdbus::Variant>>> calls;
  object->callMethod("GetCalls").onInterface("org.freedesktop.DBus.Mock").storeResultsTo(calls);
  std::vector<MockCall> out;
  out.reserve(calls.size());
  for (auto& call : calls) out.push_back({std::move(call.get<1>()), std::move(call.get<2>())});
  return out;
}

// The arguments of the calls of `method` only, oldest first.
inline std::vector<std::vector<sdbus::Variant>> recordedCallsOf(DbusMockTemplate& mock, const std::string& service,
                                                                const std::string& path, const std::string& method) {
  std::vector<std::vector<sdbus::Variant>> out;
  for (auto& call : recordedCalls(mock, service, path))
    if (call.method == method) out.push_back(std::move(call.args));
  return out;
}

}  // namespace ipc::testing
