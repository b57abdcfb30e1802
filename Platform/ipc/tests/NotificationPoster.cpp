// Posts one notification with the sample user info on the bus at argv[1], then stays
// connected until its standard input closes: the other process of the cross-process
// tests. (A sender that has left can no longer be checked, so the test keeps it.)
//   ipc_test_poster <bus address> <name> <object>

#include <unistd.h>

#include <cstdio>
#include <exception>

#include "Platform/ipc/DBusNotificationCenter.h"
#include "Platform/ipc/tests/SampleUserInfo.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <bus address> <name> <object>\n", argv[0]);
    return 2;
  }
  try {
    ipc::DBusNotificationCenter::Options options;
    options.address = argv[1];
    ipc::DBusNotificationCenter center(options);
    center.post(argv[2], argv[3], ipc::testing::sampleUserInfo());
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    // The center's destructor sends what is queued before it disconnects.
  } catch (const std::exception& error) {
    std::fprintf(stderr, "poster: %s\n", error.what());
    return 1;
  }
  return 0;
}
