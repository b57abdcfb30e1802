#include "Mac/Common/OtherAdditions/Process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Common/OtherAdditions/UpdaterResults.h"

namespace purvek {

namespace {
constexpr const char* kTag = "Process";
}

std::string trim(std::string_view text, std::string_view characters) {
  const std::size_t first = text.find_first_not_of(characters);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(characters);
  return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> splitArguments(const std::string& args) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < args.size()) {
    size_t end;
    if (args[start] == '"') {
      const size_t closing = args.find('"', start + 1);
      end = closing == std::string::npos ? std::string::npos : args.find(' ', closing + 1);
    } else {
      end = args.find(' ', start);
    }
    if (end == std::string::npos) end = args.size();
    std::string token = args.substr(start, end - start);
    const size_t first = token.find_first_not_of(" \t");
    const size_t last = token.find_last_not_of(" \t");
    token = first == std::string::npos ? std::string() : token.substr(first, last - first + 1);
    if (!token.empty()) {
      if (token.front() == '"') token.erase(0, 1);
      if (!token.empty() && token.back() == '"') token.pop_back();
      out.push_back(token);
    }
    start = end + 1;
  }
  return out;
}

Process::~Process() {
  if (exitSource_) exitSource_->cancel();
  if (exitFd_ >= 0) ::close(exitFd_);
  if (resultFd_ >= 0) ::close(resultFd_);
}

bool Process::createProcess() {
  if (task_) {
    corv::trace(kTag, 0, "Process::createProcess() - %s was started before; not launching it again",
                applicationPath_.c_str());
    return false;
  }
  task_ = std::make_unique<corv::Task>(applicationPath_, arguments_);
  corv::trace(kTag, 3, "Process::createProcess() - launchPath: %s args: %s", applicationPath_.c_str(),
              VoZAdditions::command(*task_).c_str());
  struct stat status {};
  if (applicationPath_.empty() || ::stat(applicationPath_.c_str(), &status) != 0) {
    corv::trace(kTag, 0, "-- launchPath: %s does not exist! Not launching the task.", applicationPath_.c_str());
    return false;
  }
  int channel[2] = {-1, -1};
  if (wantsResultChannel_) {
    const bool made = makeResultChannel(channel);
    // The child's end must not already be the number it gets in the child.
    if (made && channel[1] == kResultDescriptor) {
      const int moved = ::fcntl(channel[1], F_DUPFD_CLOEXEC, kResultDescriptor + 1);
      ::close(channel[1]);
      channel[1] = moved;
    }
    if (!made || channel[1] < 0) {
      corv::trace(kTag, 0, "Process::createProcess() - no result channel for %s: %s", applicationPath_.c_str(),
                  std::strerror(errno));
      if (channel[0] >= 0) ::close(channel[0]);
      return false;
    }
    task_->handDescriptor(channel[1], kResultDescriptor);
    task_->setEnvironmentValue(kResultDescriptorVariable, std::to_string(kResultDescriptor));
  }
  std::string error;
  const bool launched = task_->launch(&error);
  if (channel[1] >= 0) ::close(channel[1]);
  if (!launched) {
    if (channel[0] >= 0) ::close(channel[0]);
    corv::trace(kTag, 0, "Process::createProcess() - cannot launch %s: %s", applicationPath_.c_str(), error.c_str());
    return false;
  }
  resultFd_ = channel[0];
  return true;
}

bool Process::waitForTermination() {
  if (!task_ || task_->processIdentifier() <= 0) return false;
  terminationStatus_ = task_->waitUntilExit();
  return terminationStatus_ == 0;
}

void Process::watchTermination(runloop::RunLoop& loop, std::function<void(Process&)> ended) {
  if (!task_ || task_->processIdentifier() <= 0) return;
  task_->watchTermination(loop, [this, ended = std::move(ended)](corv::Task& task) {
    if (task.terminationStatus()) terminationStatus_ = *task.terminationStatus();
    ended(*this);
  });
}

void Process::watchExit(runloop::RunLoop& loop, std::function<void(Process&)> ended) {
  if (!task_ || task_->processIdentifier() <= 0 || exitFd_ >= 0) return;
  exitFd_ = static_cast<int>(::syscall(SYS_pidfd_open, task_->processIdentifier(), 0));
  if (exitFd_ < 0) {
    corv::trace(kTag, 0, "Process::watchExit() - no pidfd for %d; its end is not seen",
                static_cast<int>(task_->processIdentifier()));
    return;
  }
  exitSource_ = loop.addFd(exitFd_, runloop::kReadable, [this, ended = std::move(ended)](unsigned) {
    exitSource_->cancel();
    ended(*this);
  });
}

bool Process::reap() {
  if (!task_ || task_->isRunning()) return false;
  if (task_->terminationStatus()) terminationStatus_ = *task_->terminationStatus();
  return true;
}

}  // namespace purvek
