#pragma once
// What the campaign managers' tests share: the global settings in memory, a manual loop on
// a fake clock, recorded user notices and the requests the notices make.

#include <chrono>
#include <string>
#include <vector>

#include "Mac/Daemon/campaigns/QBNewSoftwareManager.h"
#include "Platform/desktop/RecordingNotifications.h"
#include "Platform/runloop/ManualRunLoop.h"

struct CampaignTestRig {
  runloop::ManualRunLoop loop;
  desktop::RecordingNotifications notices;
  plist::Dictionary global;
  int settingsWrites = 0;
  std::vector<std::string> openedURLs;
  int downloads = 0;
  int installs = 0;

  CampaignGlobalSettings settings() {
    return {[this] { return global; },
            [this](const plist::Dictionary& entries) {
              ++settingsWrites;
              for (const auto& [key, value] : entries) global.set(key, value);
            }};
  }

  QBNewSoftwareManager::Environment softwareEnvironment(const char* locale = "en_US",
                                                        corv::BrandDomains domains = {}) {
    QBNewSoftwareManager::Environment environment{settings(), std::move(domains)};
    environment.notifications = &notices;
    environment.loop = &loop;
    environment.openURL = [this](const std::string& url) { openedURLs.push_back(url); };
    environment.downloadInstaller = [this] { ++downloads; };
    environment.installSoftware = [this] { ++installs; };
    environment.localized = [](const std::string&) { return std::string(); };
    environment.locale = corv::Locale(locale);
    return environment;
  }

  void advanceSeconds(double seconds) {
    loop.advance(std::chrono::duration_cast<runloop::Duration>(std::chrono::duration<double>(seconds)));
  }

  // Whether the next delivery comes exactly `seconds` from now (none a second before).
  bool nextDeliveryAfter(double seconds) {
    const int before = notices.deliveries();
    advanceSeconds(seconds - 1);
    if (notices.deliveries() != before) return false;
    advanceSeconds(1);
    return notices.deliveries() == before + 1;
  }

  // The id of the notice shown last, 0 when none is shown.
  std::uint32_t shownId() const {
    const auto shown = notices.delivered();
    return shown.empty() ? 0 : shown.back().first;
  }
};
