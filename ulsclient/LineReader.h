#pragma once
// Lines from a file descriptor, read in blocks: the client's input. It can tell whether a
// whole line is already buffered, so that the reader does not wait on the descriptor for
// a line it holds.

#include <string>

namespace uls {

class LineReader {
 public:
  // A negative fd is an input that fails on the first read. The reader does not own fd.
  explicit LineReader(int fd) : fd_(fd) {}

  enum class Read {
    Line,      // a line ended by a line feed (dropped)
    LastLine,  // the last characters of the input, without a line feed
    Failed,    // the end of input (or an error) with no characters left
  };
  Read next(std::string& line);

  bool holdsLine() const;
  int fd() const { return fd_; }

 private:
  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;
  bool ended_ = false;
};

}  // namespace uls
