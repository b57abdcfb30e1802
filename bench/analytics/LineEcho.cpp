// For the analytics benchmarks: copies each line of its standard input, as it comes, to
// the FIFO named by CORV_BENCH_ECHO_FIFO.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

int main() {
  const char* path = std::getenv("CORV_BENCH_ECHO_FIFO");
  int out = path ? ::open(path, O_WRONLY | O_CLOEXEC) : -1;
  if (out < 0) return 1;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) return 0;
    if (::write(out, buffer, static_cast<std::size_t>(n)) != n) return 1;
  }
}
