#include "Mac/Daemon/campaigns/CampaignGlobalSettings.h"

#include <cmath>

#include "Mac/Common/Settings/QBSettingsManager.h"

plist::Dictionary CampaignGlobalSettings::current() const {
  return read ? read() : QBSettingsManager::instance().accessGlobalSettings();
}

void CampaignGlobalSettings::merge(const plist::Dictionary& entries) const {
  if (update)
    update(entries);
  else
    QBSettingsManager::instance().updateGlobalSettingsPostNotification(entries, false);
}

double CampaignGlobalSettings::secondsOr(const char* key, double fallback) const {
  const plist::Dictionary settings = current();
  const plist::Value* value = settings.get(key);
  const std::optional<double> seconds = value ? value->asReal() : std::nullopt;
  if (seconds && *seconds != 0 && std::isfinite(*seconds)) return *seconds;
  return fallback;
}

bool CampaignGlobalSettings::flag(const char* key) const {
  const plist::Dictionary settings = current();
  const plist::Value* value = settings.get(key);
  return value && value->readBool().value_or(false);
}
