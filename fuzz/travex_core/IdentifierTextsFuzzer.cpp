// Version, GUID and command-line texts. The first byte chooses the reader.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "CrossPlatform/travex/lib/core_cpp/CommandLineParser.h"
#include "CrossPlatform/travex/lib/core_cpp/Guid.h"
#include "CrossPlatform/travex/lib/core_cpp/Version.h"

// Sends the text after the first byte to one of three readers, picked by that byte modulo 3.
// Versions and GUIDs must survive being printed and read again, while the command line only has to
// be parsed and queried without an unexpected exception.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The early return for empty input keeps size - 1 from wrapping.
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      try {
        corvane::Version version(text);
        if (corvane::Version(version.ToString()) != version) __builtin_trap();
      } catch (const corvane::Version::parse_error&) {
      } catch (const std::out_of_range&) {
      }
      break;
    case 1: {
      corvane::Guid guid(text);
      // Five characters of text may give two bytes at most.
      if (guid.bytes().size() > text.size() / 2) __builtin_trap();
      if (corvane::Guid(guid.ToString()) != guid) __builtin_trap();
      break;
    }
    default: {
      // One argument a line.
      std::vector<std::string> arguments;
      std::string current;
      for (char c : text) {
        if (c == '\n') {
          arguments.push_back(current);
          current.clear();
        } else {
          current += c;
        }
      }
      // Pushed even when empty, so argv has at least one entry; "a\n" gives "a" and an empty
      // argument.
      arguments.push_back(current);
      std::vector<const char*> argv;
      for (const auto& a : arguments) argv.push_back(a.c_str());
      corvane::CommandLineParser parser;
      try {
        parser.ProcessCommandLine(int(argv.size()), argv.data());
      } catch (const corvane::CommandLineParser::parse_error&) {
      }
      std::string value;
      parser.GetArg("log_directory", value);
    }
  }
  return 0;
}
