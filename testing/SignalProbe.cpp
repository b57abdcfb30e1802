// A program that tells which signals it was started with: its "SigBlk" and "SigIgn" lines
// of /proc/self/status, written to the file named by its last argument (whole, under that
// name once complete), or to its standard output when it was given none. The signals the
// C library keeps for itself (from 32 to below SIGRTMIN, which its own start sets up) are
// left out.

#include <signal.h>

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

// "Name:\t<mask>" with the C library's own signals cleared from the mask.
std::string withoutLibrarySignals(const std::string& line) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string::npos) return line;
  std::uint64_t mask = std::stoull(line.substr(tab + 1), nullptr, 16);
  for (int signal = 32; signal < SIGRTMIN; ++signal) mask &= ~(std::uint64_t{1} << (signal - 1));
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, mask);
  return line.substr(0, tab + 1) + text;
}

}  // namespace

int main(int argc, char** argv) {
  std::ifstream status("/proc/self/status");
  std::string line, lines;
  while (std::getline(status, line))
    if (line.starts_with("SigBlk:") || line.starts_with("SigIgn:")) lines += withoutLibrarySignals(line) + "\n";
  if (argc < 2) {
    std::fputs(lines.c_str(), stdout);
    return 0;
  }
  const std::string target = argv[argc - 1], partial = target + ".partial";
  {
    std::ofstream out(partial, std::ios::trunc);
    out << lines;
    if (!out.flush()) return 1;
  }
  return std::rename(partial.c_str(), target.c_str()) == 0 ? 0 : 1;
}
