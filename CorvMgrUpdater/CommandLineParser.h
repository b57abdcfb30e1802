#pragma once
// The updater's command line: name/value pairs ("/prodName" "Vexa 2"), each value one
// argument, read into a RequestInfo. A pair the parser refuses stops the reading; what was
// read before stays.
//
// "/publicKey" and "/serverHost" name another key or server: only a developer build
// (CORV_UPDATER_DEVELOPER_OPTIONS) takes them; a release parser refuses them, so a request
// that names either is cut short there and comes out invalid.

#include <string>

#include "CorvMgrUpdater/RequestInfo.h"

namespace updater {

namespace option {

// The program's arguments after its name.
class CommandLineStream {
 public:
  CommandLineStream(int argc, const char* const* argv) : count_(argc > 0 ? argc - 1 : 0), items_(argv + 1) {}
  bool next(std::string& item);

 private:
  int count_;
  const char* const* items_;
  int position_ = 0;
};

}  // namespace option

class CommandLineParser {
 public:
  explicit CommandLineParser(bool developerOptions = false) : developerOptions_(developerOptions) {}
  virtual ~CommandLineParser() = default;
  // Stores one pair; false when the name is unknown or the value unusable.
  virtual bool operator()(const std::string& name, const std::string& value, purvek::RequestInfo& request) const;

  static bool ParamValueToResultCodeSet(const std::string& value, purvek::ResultCodeSet& set);

 private:
  bool developerOptions_;
};

namespace option {

// Feeds the stream's pairs to the parser; a name without a value ends the reading with
// true, a refused pair with false.
bool deserialize(CommandLineStream& stream, purvek::RequestInfo& request, const CommandLineParser& parser);

}  // namespace option

}  // namespace updater
