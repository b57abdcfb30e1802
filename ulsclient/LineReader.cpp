#include "ulsclient/LineReader.h"

#include <unistd.h>

#include <cerrno>

namespace uls {

bool LineReader::holdsLine() const { return buffer_.find('\n', start_) != std::string::npos; }

LineReader::Read LineReader::next(std::string& line) {
  for (;;) {
    std::size_t end = buffer_.find('\n', start_);
    if (end != std::string::npos) {
      line.assign(buffer_, start_, end - start_);
      start_ = end + 1;
      return Read::Line;
    }
    if (ended_ || fd_ < 0) {
      ended_ = true;
      if (start_ < buffer_.size()) {
        line.assign(buffer_, start_, std::string::npos);
        start_ = buffer_.size();
        return Read::LastLine;
      }
      line.clear();
      return Read::Failed;
    }
    if (start_ > 0) {
      buffer_.erase(0, start_);
      start_ = 0;
    }
    char block[65536];
    ssize_t n = ::read(fd_, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended_ = true;
      continue;
    }
    buffer_.append(block, static_cast<std::size_t>(n));
  }
}

}  // namespace uls
