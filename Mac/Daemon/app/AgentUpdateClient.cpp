#include "Mac/Daemon/app/AgentUpdateClient.h"

#include <charconv>
#include <string_view>

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/updates/FileNotificationHistory.h"
#include "Platform/ipc/LogText.h"

namespace agent {

namespace {

using Corvane::KDeviceMgr::KUpdater::CSoftwareUpdaterMgr;
constexpr const char* kTag = "UpdaterClientLib";
constexpr std::string_view kVideoPrefix = "video:";

}  // namespace

AgentUpdateClient::AgentUpdateClient(CSoftwareUpdaterMgr::Services services,
                                     std::shared_ptr<Corvane::KDeviceMgr::UI::Notifications::UINotificationMgr> notices,
                                     const Localized& localized) {
  if (!services.notificationHistory) {
    ownHistory_ = std::make_unique<FileNotificationHistory>();
    services.notificationHistory = ownHistory_.get();
  }
  manager_ = std::make_unique<CSoftwareUpdaterMgr>("", services, std::move(notices));
  // A key the string table lacks is shown as it stands, so the notice never goes out
  // without its title or its install button.
  const auto text = [&localized](const std::string& key) {
    std::string translated = localized ? localized(key) : std::string();
    return translated.empty() ? key : translated;
  };
  manager_->SetNotificationTexts(text("Update available"), text("An update is available for Corvane Brivel"),
                                 text("Install"));
  manager_->SetFWNotificationTexts(text("FW_NOTIFICATION_TITLE"), text("FW_NOTIFICATION_BODY"));
}

void AgentUpdateClient::downloadPackage(const std::string& package, bool automaticCheck) {
  using Download = std::function<void(CSoftwareUpdaterMgr&, bool)>;
  static const std::map<std::string, Download, std::less<>> kByName = {
      {"Ambrel", [](CSoftwareUpdaterMgr& m, bool a) { m.DownloadAmbrelPackage(a); }},
      {"firstrun", [](CSoftwareUpdaterMgr& m, bool a) { m.DownloadFirstRunPackage(a); }},
      {"npidevices", [](CSoftwareUpdaterMgr& m, bool a) { m.DownloadNewNonBrivelDevicesPackage(a); }},
      {"NewSoftwareSettings", [](CSoftwareUpdaterMgr& m, bool a) { m.DownloadNewSoftwareSettingsPackage(a); }},
      {"configdialogpackage", [](CSoftwareUpdaterMgr& m, bool a) { m.DownloadConfigDrivenDataPackage(a); }},
      {"configdialogselkaimage",
       [](CSoftwareUpdaterMgr& m, bool a) { m.DownloadConfigDrivenImagePackage(a, "configdialogselkaimage"); }},
      {"configdialogdefaultimage",
       [](CSoftwareUpdaterMgr& m, bool a) { m.DownloadConfigDrivenImagePackage(a, "configdialogdefaultimage"); }},
  };
  if (auto found = kByName.find(package); found != kByName.end()) return found->second(*manager_, automaticCheck);
  if (package.starts_with(kVideoPrefix)) {
    const std::string_view digits = std::string_view(package).substr(kVideoPrefix.size());
    std::uint64_t productId = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), productId);
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty())
      return static_cast<void>(manager_->DownloadVideoPackage(automaticCheck, productId));
  }
  agentLog(kTag, 1, "no package is known as %s; nothing is downloaded", ipc::quotedForLog(package).c_str());
}

void AgentUpdateClient::processUpdateResult(int action, std::int64_t contextId, std::uint16_t result, int error) {
  if (contextId < 0 || contextId > std::int64_t(UINT32_MAX)) return;
  manager_->ProcessUpdateResult(static_cast<CSoftwareUpdaterMgr::Action>(action), static_cast<std::uint32_t>(contextId),
                                result, static_cast<std::uint16_t>(error));
}

}  // namespace agent
