#include "CorvMgrUpdater/CommandLineParser.h"

#include <array>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "CorvMgrUpdater/UpdaterLog.h"

namespace updater {

namespace option {

bool CommandLineStream::next(std::string& item) {
  if (position_ >= count_) return false;
  item = items_[position_++];
  return true;
}

bool deserialize(CommandLineStream& stream, purvek::RequestInfo& request, const CommandLineParser& parser) {
  for (;;) {
    std::string name, value;
    if (!stream.next(name) || !stream.next(value)) return true;
    if (!parser(name, value, request)) return false;
  }
}

}  // namespace option

namespace {

using purvek::RequestInfo;
using purvek::ResultCodeSet;

struct TextOption {
  std::string_view name;
  std::string RequestInfo::*field;
  bool developerOnly;
};

constexpr std::array kTextOptions{
    TextOption{"/serverHost", &RequestInfo::serverHost, true},
    TextOption{"/brand", &RequestInfo::brand, false},
    TextOption{"/bu", &RequestInfo::businessUnit, false},
    TextOption{"/appName", &RequestInfo::applicationName, false},
    TextOption{"/appVersion", &RequestInfo::applicationVersion, false},
    TextOption{"/prodName", &RequestInfo::productName, false},
    TextOption{"/prodVersion", &RequestInfo::productVersion, false},
    TextOption{"/prodExt", &RequestInfo::productExtension, false},
    TextOption{"/publicKey", &RequestInfo::publicKeyPath, true},
    TextOption{"/osFlag", &RequestInfo::osFlag, false},
    TextOption{"/osBit", &RequestInfo::osBit, false},
    TextOption{"/uid", &RequestInfo::userId, false},
    TextOption{"/copyDirectory", &RequestInfo::copyDirectory, false},
};

struct FlagOption {
  std::string_view name;
  bool RequestInfo::*field;
};

constexpr std::array kFlagOptions{
    FlagOption{"/check", &RequestInfo::check},         FlagOption{"/download", &RequestInfo::download},
    FlagOption{"/execute", &RequestInfo::execute},     FlagOption{"/overwrite", &RequestInfo::overwrite},
    FlagOption{"/skipElevated", &RequestInfo::skipElevated},
};

struct CodeSetOption {
  std::string_view name;
  ResultCodeSet RequestInfo::*field;
};

constexpr std::array kCodeSetOptions{
    CodeSetOption{"/success", &RequestInfo::successCodes},
    CodeSetOption{"/cancel", &RequestInfo::cancelCodes},
    CodeSetOption{"/failure", &RequestInfo::failureCodes},
};

// A decimal number at the start of the text, as a text stream reads it: the stream may
// end there, or other text may follow.
template <typename Number>
bool readNumber(const std::string& value, Number& number) {
  std::istringstream stream(value);
  Number read = 0;
  stream >> read;
  if (stream.fail() || stream.bad()) return false;
  number = read;
  return true;
}

std::int32_t numberOf(const std::string& text) {
  return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

}  // namespace

bool CommandLineParser::operator()(const std::string& name, const std::string& value, RequestInfo& request) const {
  corv::trace(kAppTag, 3, "CommandLineParser::operator() name=%s, value=%s", name.c_str(), value.c_str());
  for (const TextOption& option : kTextOptions) {
    if (name != option.name) continue;
    if (option.developerOnly && !developerOptions_) {
      corv::trace(kAppTag, 0, "CommandLineParser::operator() - %s is taken only by a developer build",
                name.c_str());
      return false;
    }
    request.*option.field = value;
    return true;
  }
  if (name == "/queryString") {
    request.queryStrings.push_back(value);
    return true;
  }
  for (const FlagOption& option : kFlagOptions) {
    if (name != option.name) continue;
    request.*option.field = value == "1";
    return true;
  }
  for (const CodeSetOption& option : kCodeSetOptions)
    if (name == option.name) return ParamValueToResultCodeSet(value, request.*option.field);
  if (name == "/contextId") return readNumber(value, request.contextId);
  if (name == "/messageId") return readNumber(value, request.messageId);
  if (name == "/window") return readNumber(value, request.window);
  return false;
}

bool CommandLineParser::ParamValueToResultCodeSet(const std::string& value, ResultCodeSet& set) {
  if (value.empty()) return false;
  if (value.size() >= 2 && value[0] == '>') {
    set = ResultCodeSet(ResultCodeSet::kGreater, numberOf(value.substr(1)));
    return true;
  }
  if (value.size() >= 2 && value[0] == '<') {
    set = ResultCodeSet(ResultCodeSet::kLess, numberOf(value.substr(1)));
    return true;
  }
  std::size_t digits = 0;
  while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
  if (digits == 0) return false;
  const std::int32_t first = numberOf(value.substr(0, digits));
  if (value.compare(digits, 2, "..") == 0 && value.size() > digits + 2) {
    set = ResultCodeSet(first, numberOf(value.substr(digits + 2)));
    return true;
  }
  set = ResultCodeSet(ResultCodeSet::kEqual, first);
  return true;
}

}  // namespace updater
