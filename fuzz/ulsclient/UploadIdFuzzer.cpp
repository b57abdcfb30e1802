// The upload id read back from the end of a batch file of any content.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/TempFolder.h"
#include "ulsclient/EventUpload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const fuzzing::TempFolder folder("fuzz-ulsclient-batch");
  static const std::string path = (folder.path() / "batch").string();
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
  if (uls::getIdFrom(path).size() > 36) std::abort();
  return 0;
}
