// Reads any bytes as a gesture log into a gesture database (plain or gzip-compressed XML,
// any events, actions, fingers and times), compares it with itself, which must be alike
// in every histogram, and sums the comparison into a batch summary and table.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Mac/Daemon/touch/GestureLogReader.h"
#include "Mac/Daemon/touch/QBGestureDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    corv::setTraceSink([](std::string_view, int, std::string_view) {});
    return true;
  }();
  (void)quiet;
  const auto log = touch::parseGestureLog({reinterpret_cast<const char*>(data), size});
  const auto database = touch::QBGestureDatabase::fromDocument(*log);
  if (!database) return 0;
  touch::GestureTotals totals;
  const std::string text = database->compareToResult(*database, &totals, "fuzz.xml.gz");
  static const std::string kSimilarity = ", similarity is ";
  for (size_t at = text.find(kSimilarity); at != std::string::npos; at = text.find(kSimilarity, at + 1)) {
    if (text.compare(at + kSimilarity.size(), 8, "1.000000") != 0) {
      std::fprintf(stderr, "a log compared with itself differs: %s\n", text.substr(at, 40).c_str());
      std::abort();
    }
  }
  (void)touch::gestureSummaryText(totals);
  (void)touch::gestureTable(totals);
  return 0;
}
