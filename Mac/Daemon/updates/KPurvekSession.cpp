#include "Mac/Daemon/updates/KPurvekSession.h"

#include "Mac/Daemon/updates/OsFlag.h"

namespace Corvane::KDeviceMgr::KUpdater {

std::unique_ptr<KPurvekSession> KPurvekSession::CreateInstance(std::uint32_t sessionId, std::string updaterPath) {
  std::unique_ptr<KPurvekSession> session(new KPurvekSession(sessionId, std::move(updaterPath)));
  session->SetParameter("contextId", std::to_string(sessionId));
  session->SetParameter("osBit", OsFlag::OsBitFromSystem());
  session->SetParameter("osFlag", OsFlag::OsFlagFromSystem());
  return session;
}

void KPurvekSession::SetParameter(const std::string& name, const std::string& value) { parameters_[name] = value; }

void KPurvekSession::SetParameter(const std::string& name, const std::string& value, bool skipIfEmpty) {
  if (skipIfEmpty && value.empty()) return;
  SetParameter(name, value);
}

void KPurvekSession::SetParameter(const std::string& name, const std::vector<std::string>& values) {
  listParameters_[name] = values;
}

void KPurvekSession::SetParameter(const std::string& name, const std::vector<std::string>& values,
                                  bool skipIfEmpty) {
  if (skipIfEmpty && values.empty()) return;
  SetParameter(name, values);
}

void KPurvekSession::SetApplication(const std::string& appName, const std::string& appVersion) {
  SetParameter("appName", appName);
  SetParameter("appVersion", appVersion);
}

void KPurvekSession::SetProduct(const std::string& prodName, const std::string& prodVersion,
                                const std::string& prodExt) {
  SetParameter("prodName", prodName);
  SetParameter("prodVersion", prodVersion);
  SetParameter("prodExt", prodExt);
}

template <typename Option>
void KPurvekSession::forEachOption(Option option) const {
  for (const auto& [name, value] : parameters_) option(name, value);
  for (const auto& [name, values] : listParameters_)
    for (const std::string& value : values) option(name, value);
}

std::string KPurvekSession::GetCommandLineArguments() const {
  std::string text;
  forEachOption([&text](const std::string& name, const std::string& value) {
    text += '/';
    text += name;
    if (value.find(' ') != std::string::npos)
      text += " \"" + value + "\" ";
    else
      text += ' ' + value + ' ';
  });
  return text;
}

std::vector<std::string> KPurvekSession::GetArgumentVector() const {
  std::vector<std::string> arguments;
  forEachOption([&arguments](const std::string& name, const std::string& value) {
    arguments.push_back('/' + name);
    arguments.push_back(value);
  });
  return arguments;
}

}  // namespace Corvane::KDeviceMgr::KUpdater
