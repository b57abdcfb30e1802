#include "CrossPlatform/travex/lib/core_cpp/RunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <thread>

#include "CrossPlatform/travex/lib/core_cpp/ThreadHelper.h"

namespace corvane {

std::atomic<std::uint64_t> RunLoop::g_last_id{0};

void RunLoop::RunInteractive() {
  // The input thread waits for a character or for the loop to have ended otherwise.
  const int ended = eventfd(0, EFD_CLOEXEC);
  std::thread input([this, ended] {
    ThreadHelper::SetName("User Input");
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {ended, POLLIN, 0}};
    while (poll(fds, ended >= 0 ? 2 : 1, -1) < 0) {
    }
    if (fds[0].revents) {
      char c;
      [[maybe_unused]] ssize_t n = read(STDIN_FILENO, &c, 1);
      StopLoop();
    }
  });
  StartLoop();
  if (ended >= 0) {
    [[maybe_unused]] ssize_t n = eventfd_write(ended, 1);
  }
  input.join();
  if (ended >= 0) close(ended);
}

}  // namespace corvane
