#include "CorvMgrUpdater/PurvekRequest.h"

#include <array>
#include <cctype>
#include <string_view>

#include "CorvMgrUpdater/UpdaterLog.h"
#include "Platform/http/HttpClient.h"

namespace purvek {
namespace {

constexpr const char* kUpdaterVersion = "4.0.00";

std::string lowerCase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string encoded(const std::string& value) { return corv::http::urlEncode(lowerCase(value)); }

struct NamedField {
  const char* what;
  std::string RequestInfo::*field;
};

// The fields a request is built from, each of which must be a plain name.
constexpr std::array kNameFields{
    NamedField{"brand", &RequestInfo::brand},
    NamedField{"business unit", &RequestInfo::businessUnit},
    NamedField{"application name", &RequestInfo::applicationName},
    NamedField{"application version", &RequestInfo::applicationVersion},
    NamedField{"product name", &RequestInfo::productName},
    NamedField{"product version", &RequestInfo::productVersion},
    NamedField{"product extension", &RequestInfo::productExtension},
    NamedField{"osFlag", &RequestInfo::osFlag},
    NamedField{"osBit", &RequestInfo::osBit},
};

struct QueryKey {
  const char* key;
  std::string RequestInfo::*field;
};

constexpr std::array kQueryKeys{
    QueryKey{"&pvk.han=", &RequestInfo::applicationName}, QueryKey{"&pvk.hav=", &RequestInfo::applicationVersion},
    QueryKey{"&pvk.hpn=", &RequestInfo::productName},     QueryKey{"&pvk.hpv=", &RequestInfo::productVersion},
    QueryKey{"&pvk.hpe=", &RequestInfo::productExtension}, QueryKey{"&pvk.uos=", &RequestInfo::osFlag},
    QueryKey{"&pvk.ubi=", &RequestInfo::osBit},           QueryKey{"&pvk.uid=", &RequestInfo::userId},
};

bool isHttpsOrigin(const std::string& host) {
  constexpr std::string_view kScheme = "https://";
  if (host.size() <= kScheme.size() || lowerCase(host.substr(0, kScheme.size())) != kScheme) return false;
  for (char c : host.substr(kScheme.size()))
    if (c == '/' || c == '?' || c == '#' || c == '@' || static_cast<unsigned char>(c) <= ' ') return false;
  return true;
}

}  // namespace

PurvekRequest::PurvekRequest(const RequestInfo& info, const UpdaterEnvironment& environment)
    : info_(info), downloadsRoot_(environment.downloadsRoot) {
  if (info_.serverHost.empty()) info_.serverHost = environment.defaultServerHost;
  if (info_.successCodes.Empty()) info_.successCodes = ResultCodeSet(ResultCodeSet::kEqual, 0);
}

bool PurvekRequest::isPlainName(const std::string& name) {
  if (name.empty() || name == "." || name.find("..") != std::string::npos) return false;
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

std::string PurvekRequest::invalidReason() const {
  for (const NamedField& name : kNameFields)
    if (!isPlainName(info_.*name.field)) return std::string("the ") + name.what + " is missing or no plain name";
  if (!isHttpsOrigin(info_.serverHost)) return "the update server is no https origin";
  if (info_.publicKeyPath.empty()) return "no public key";
  if (downloadsRoot_.empty()) return "no folder for downloads";
  if (!info_.download && !info_.execute && !info_.check) return "nothing to do: no check, download or install";
  return {};
}

bool PurvekRequest::isValid() const { return invalidReason().empty(); }

std::string PurvekRequest::createDownloadLocation() const {
  std::string location;
  for (auto field : {&RequestInfo::brand, &RequestInfo::businessUnit, &RequestInfo::applicationName,
                     &RequestInfo::applicationVersion, &RequestInfo::productName, &RequestInfo::productVersion,
                     &RequestInfo::osFlag, &RequestInfo::osBit})
    location += encoded(info_.*field) + "/";
  return location + encoded(info_.productName + "." + info_.productExtension);
}

std::string PurvekRequest::createQueryStringParameters() const {
  std::string query = std::string("?pvk.uv=") + kUpdaterVersion;
  for (const QueryKey& key : kQueryKeys) query += key.key + encoded(info_.*key.field);
  for (const std::string& parameter : info_.queryStrings) {
    const std::size_t equals = parameter.find('=');
    query += "&" + encoded(parameter.substr(0, equals));
    if (equals != std::string::npos) query += "=" + encoded(parameter.substr(equals + 1));
  }
  return query;
}

std::string PurvekRequest::createTargetFileName() const {
  return info_.productName + "_" + info_.productVersion + "." + info_.productExtension;
}

std::filesystem::path PurvekRequest::downloadFolder() const {
  if (downloadsRoot_.empty()) return {};
  return downloadsRoot_ / info_.applicationName;
}

std::string PurvekRequest::createTargetPath() const {
  const std::filesystem::path folder = downloadFolder();
  if (folder.empty()) return {};
  return (folder / createTargetFileName()).string();
}

std::string PurvekRequest::createCopyPath() const {
  corv::trace(updater::kJobTag, 3, "PurvekRequest::createCopyPath(), targetDirectory = %s",
              info_.copyDirectory.c_str());
  if (info_.copyDirectory.empty()) return {};
  return info_.copyDirectory + "/" + createTargetFileName();
}

}  // namespace purvek
