/*
 * Starts a program with its standard output on a pipe, drains the pipe to its end and only then
 * waits for the exit. Waiting first could block for ever once the child had filled the pipe.
 */
#include "Mac/CorvBrivelMainInstaller/CommandOutput.h"

#include <unistd.h>

#include <cerrno>

#include "Mac/Common/OtherAdditions/Task.h"

namespace setup {

CommandOutput runAndRead(const std::vector<std::string>& argv) {
  CommandOutput result;
  if (argv.empty()) return result;
  corv::Task task(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()));
  task.setStandardOutputPipe(true);
  if (!task.launch()) return result;
  char buffer[4096];
  while (true) {
    ssize_t n = ::read(task.standardOutputFd(), buffer, sizeof buffer);
    // A signal can interrupt the read without the output having ended.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.output.append(buffer, static_cast<size_t>(n));
  }
  result.status = task.waitUntilExit();
  return result;
}

}  // namespace setup
