// The desktop-entry reader and the Exec command line of any installed entry, on any bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Platform/desktop/DesktopEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto entry = corv::DesktopEntry::parse(text, "/usr/share/applications/fuzz.desktop");
  if (!entry) return 0;
  entry->value("Type");
  entry->localizedValue("Name", "sr_RS.UTF-8@latin");
  if (auto argv = entry->commandLine("fr_FR.UTF-8")) {
    if (argv->empty()) __builtin_trap();  // a command line names a program
  }
  return 0;
}
