#pragma once
// One settings window per user: the host owns "com.corvane.brivel.Host" on the session
// bus. A second start finds the name taken and hands its arguments (custom-URL callbacks
// among them, a sign-in's code with them) to the first with HandOver, then ends. The first
// serves HandOver only to callers of the same user (the method server checks each
// caller's uid); the second hands over only to an owner of the same user (the bus tells
// the owner's uid), and calls the owner it checked.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/runloop/RunLoop.h"

namespace sdbus {
class IConnection;
}
namespace ipc {
class BusDriver;
class MethodServer;
}  // namespace ipc

namespace brivel {

class HostInstance {
 public:
  static constexpr const char* kBusName = "com.corvane.brivel.Host";
  static constexpr const char* kObjectPath = "/com/corvane/brivel/Host";
  static constexpr const char* kInterface = "com.corvane.brivel.Host";

  using HandOver = std::function<void(const std::vector<std::string>& arguments)>;

  // `address` empty: the session bus. Throws sdbus::Error when it cannot be reached.
  HostInstance(runloop::RunLoop& loop, const std::string& address = {});
  ~HostInstance();

  // Takes the name; false when another host holds it.
  bool claim(HandOver onHandOver);
  // Sends `arguments` (without the program path) to the host that holds the name. False,
  // with a log line, when the name's owner runs as another user: nothing is sent to it.
  // Throws sdbus::Error when it cannot.
  bool handOver(const std::vector<std::string>& arguments);

 private:
  runloop::RunLoop& loop_;
  std::unique_ptr<sdbus::IConnection> connection_;
  std::unique_ptr<ipc::BusDriver> driver_;
  std::unique_ptr<ipc::MethodServer> server_;
};

}  // namespace brivel
