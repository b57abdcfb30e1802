// Sends one call without waiting for its answer and leaves the bus at once, as a script's
// `busctl --expect-reply=no` does: the other process of the tests of callers gone before
// they are looked up. Prints its unique name first, a line of its own.
//   ipc_test_oneway_caller <bus address> <destination> <path> <interface> <method>

#include <poll.h>

#include <cstdio>
#include <exception>

#include <sdbus-c++/sdbus-c++.h>

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s <bus address> <destination> <path> <interface> <method>\n", argv[0]);
    return 2;
  }
  try {
    auto connection = sdbus::createSessionBusConnectionWithAddress(argv[1]);
    std::printf("%s\n", connection->getUniqueName().c_str());
    std::fflush(stdout);
    auto proxy = sdbus::createProxy(*connection, argv[2], argv[3]);
    auto call = proxy->createMethodCall(argv[4], argv[5]);
    call.dontExpectReply();
    proxy->callMethod(call);
    for (auto poll = connection->getEventLoopPollData(); poll.events & POLLOUT;
         poll = connection->getEventLoopPollData()) {
      pollfd writable{poll.fd, POLLOUT, 0};
      ::poll(&writable, 1, 1000);
      connection->processPendingRequest();
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "caller: %s\n", error.what());
    return 1;
  }
  return 0;
}
