#include "Platform/input/JsonLineSink.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "Platform/input/Log.h"

namespace input {

namespace {

bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::unique_ptr<JsonLineSink> JsonLineSink::open(const std::string& path, std::string* reason) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (reason) *reason = "cannot open the injection log " + path + ": " + strerror(errno);
    return nullptr;
  }
  return std::make_unique<JsonLineSink>(fd);
}

JsonLineSink::JsonLineSink(int fd) : fd_(fd) {}

JsonLineSink::~JsonLineSink() {
  if (fd_ >= 0) ::close(fd_);
}

std::string JsonLineSink::line(uint64_t seq, uint64_t frame, VirtualDevice device, const InputEvent& event) {
  // Every name is a C identifier: nothing to escape.
  std::string text = "{\"seq\":" + std::to_string(seq) + ",\"frame\":" + std::to_string(frame) + ",\"dev\":\"";
  text += deviceName(device);
  text += "\",\"type\":\"" + typeName(event.type) + "\",\"code\":\"" + codeName(event.type, event.code) +
          "\",\"value\":" + std::to_string(event.value) + "}\n";
  return text;
}

void JsonLineSink::writeFrame(VirtualDevice device, std::span<const InputEvent> events) {
  if (events.empty() || fd_ < 0) return;
  const uint64_t frame = nextFrame_++;
  std::string text;
  for (const auto& event : events) text += line(nextSeq_++, frame, device, event);
  // One write per frame: appends of one frame are never split by another writer.
  if (!writeAll(fd_, text) && !failureLogged_) {
    failureLogged_ = true;
    log(LogLevel::Error, "QBInjector", "cannot write the injection log: " + std::string(strerror(errno)));
  }
}

}  // namespace input
