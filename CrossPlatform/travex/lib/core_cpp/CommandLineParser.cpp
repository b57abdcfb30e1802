#include "CrossPlatform/travex/lib/core_cpp/CommandLineParser.h"

#include <cstdlib>
#include <regex>

namespace corvane {

CommandLineParser* CommandLineParser::_instance = nullptr;

CommandLineParser& CommandLineParser::Instance() {
  if (!_instance) {
    _instance = new CommandLineParser;
    std::atexit(&CommandLineParser::AtExit);
  }
  return *_instance;
}

void CommandLineParser::AtExit() {
  delete _instance;
  _instance = nullptr;
}

CommandLineParser::CommandLineParser() { arguments_.max_load_factor(1.0f); }

void CommandLineParser::ProcessCommandLine(int argc, const char* const* argv) {
  static const std::regex kArgument(R"(^\s*--([-\w]+)\s*(=\s*([-/\w\s.\\:]+))?)");
  for (int i = 0; i < argc; ++i) {
    const std::string argument = argv[i] ? argv[i] : "";
    std::smatch match;
    if (!std::regex_match(argument, match, kArgument)) {
      if (i == 0) continue;
      throw parse_error("Failed to parse '" + argument + "'");
    }
    arguments_[match[1].str()] = match[3].matched ? match[3].str() : std::string();
  }
}

bool CommandLineParser::HasArg(const std::string& name) const { return arguments_.count(name) != 0; }

bool CommandLineParser::GetArg(const std::string& name, std::string& value) const {
  auto found = arguments_.find(name);
  if (found == arguments_.end()) return false;
  value = found->second;
  return true;
}

}  // namespace corvane
