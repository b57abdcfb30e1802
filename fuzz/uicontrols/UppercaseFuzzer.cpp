// Upper-cases arbitrary UTF-16 text carrying arbitrary runs: no run may reach past the
// end of the result, and the runs must cover it exactly.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Mac/CorvUIControls/NSAttributedString+CorvaneAdditions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // First byte: number of runs; then per run two bytes (start, length); the rest is UTF-16.
  const std::size_t runCount = data[0] % 8;
  std::size_t offset = 1;
  std::vector<corv::ui::AttributeRun> runs;
  for (std::size_t i = 0; i < runCount && offset + 2 <= size; ++i, offset += 2) {
    corv::ui::TextAttributes attributes;
    attributes.kerning = static_cast<double>(i);
    runs.push_back({static_cast<std::int8_t>(data[offset]), static_cast<std::int8_t>(data[offset + 1]), attributes});
  }
  QString text;
  for (; offset + 1 < size; offset += 2) text.append(QChar(static_cast<char16_t>(data[offset] | (data[offset + 1] << 8))));
  const auto input = corv::ui::AttributedString::fromRuns(text, runs);
  const auto upper = CorvaneAdditions::uppercase(input);
  int covered = 0;
  for (const auto& run : upper.runs()) {
    if (run.start != covered || run.length <= 0) std::abort();
    covered += run.length;
  }
  if (covered != (upper.runs().empty() ? 0 : upper.length())) std::abort();
  if (!input.isEmpty() && upper.isEmpty()) std::abort();
  return 0;
}
