#include "Platform/desktop/ProcessStartTime.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <sstream>
#include <string>

namespace desktop {

namespace {

// The start time is the 22nd field; the fields after the command name start with the 3rd.
constexpr int kStartFieldAfterName = 22 - 3;

std::optional<std::string> readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

template <typename Number>
std::optional<Number> parseNumber(std::string_view text) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<unsigned long long> startTicksFromStatLine(std::string_view statLine) {
  const auto close = statLine.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view rest = statLine.substr(close + 1);
  for (int field = 0;; ++field) {
    const auto begin = rest.find_first_not_of(" \n");
    if (begin == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(begin);
    const auto end = std::min(rest.find_first_of(" \n"), rest.size());
    if (field == kStartFieldAfterName) return parseNumber<unsigned long long>(rest.substr(0, end));
    rest.remove_prefix(end);
  }
}

std::optional<long long> bootTimeFromStatText(std::string_view statText) {
  constexpr std::string_view kKey = "btime ";
  std::size_t at = 0;
  while (at < statText.size()) {
    const auto end = std::min(statText.find('\n', at), statText.size());
    const std::string_view line = statText.substr(at, end - at);
    if (line.substr(0, kKey.size()) == kKey) return parseNumber<long long>(line.substr(kKey.size()));
    at = end + 1;
  }
  return std::nullopt;
}

std::optional<WallClock> processStartTime(pid_t pid, const std::filesystem::path& procRoot) {
  if (pid <= 0) return std::nullopt;
  const auto stat = readFile(procRoot / std::to_string(pid) / "stat");
  const auto system = readFile(procRoot / "stat");
  if (!stat || !system) return std::nullopt;
  const auto ticks = startTicksFromStatLine(*stat);
  const auto boot = bootTimeFromStatText(*system);
  const long perSecond = sysconf(_SC_CLK_TCK);
  if (!ticks || !boot || perSecond <= 0) return std::nullopt;
  const auto sinceBoot = std::chrono::duration<double>(static_cast<double>(*ticks) / static_cast<double>(perSecond));
  return WallClock(std::chrono::seconds(*boot)) + std::chrono::duration_cast<WallClock::duration>(sinceBoot);
}

}  // namespace desktop
