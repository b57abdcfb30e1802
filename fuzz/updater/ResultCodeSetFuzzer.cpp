// A result-code set value ("/success", "/cancel", "/failure") from outside, and the codes
// it admits: a refused value leaves the set as it was.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CorvMgrUpdater/CommandLineParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);
  const purvek::ResultCodeSet before(purvek::ResultCodeSet::kEqual, 77);
  purvek::ResultCodeSet set = before;
  if (!updater::CommandLineParser::ParamValueToResultCodeSet(value, set) && !(set == before)) std::abort();
  for (const int code : {-2147483647 - 1, -1, 0, 1, 2, 3, 2147483647}) (void)set.EvaluateResultCode(code);
  return 0;
}
