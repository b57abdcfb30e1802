// The choice of applications on a device tour's list: the chosen plug-ins, the page's
// button and description as the check boxes change, and the test for an application
// chosen twice.

#include <map>

#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PaneLog/PaneLog.h"

namespace onboarder::tours {

void DeviceOnboardingViewController::preselectProfiles(const std::optional<std::vector<std::string>>& guids) {
  if (!guids) return;
  preselectedProfiles_ = std::set<std::string>(guids->begin(), guids->end());
}

void DeviceOnboardingViewController::checkBoxStateChanged(QBUIAppCheckBoxCellView* cell) {
  if (!cell || !optimizedAppsTableView_ || !arrayPlugins_) return;
  int row = -1;
  for (int r = 0; r < optimizedAppsTableView_->rowCount(); ++r)
    if (optimizedAppsTableView_->cellWidget(r, 0) == cell) row = r;
  // A cell no longer in the list changes nothing.
  if (row < 0 || static_cast<std::size_t>(row) >= arrayPlugins_->size()) return;
  const std::string guid = (*arrayPlugins_)[static_cast<std::size_t>(row)]->pluginGUID();
  if (preselectedProfiles_) {
    if (cell->state() == 1)
      preselectedProfiles_->insert(guid);
    else
      preselectedProfiles_->erase(guid);
  }
  prefpane::paneLog(row_.className, 3, "checkBoxStateChanged (identifier: %s, state: %d)",
                    cell->identifier().toUtf8().constData(), static_cast<int>(cell->state()));
  if (dialTour()) {
    // The dial keyboard's tour names its button only.
    setListTexts(nullptr, nullptr,
                 areAppsSelected() ? "INSTALL_PROFILES_BUTTON" : "CONTINUE_WITHOUT_INSTALLING_PROFILES");
    return;
  }
  if (areAppsSelected()) {
    if (buttonLayout_) buttonLayout_->setCurrentIndex(1);
    setListTexts(nullptr,
                 areAllAppsSelected() ? kDeviceTourListTexts.remainingDescription
                                      : kDeviceTourListTexts.selectDescription,
                 "INSTALL_PROFILES_BUTTON");
    return;
  }
  if (buttonLayout_) buttonLayout_->setCurrentIndex(0);
  setListTexts(nullptr, nullptr, "CONTINUE_WITHOUT_INSTALLING");
}

bool DeviceOnboardingViewController::areAppsSelected() const {
  if (!arrayPlugins_ || arrayPlugins_->empty()) return false;
  int count = 0;
  for (std::size_t row = 0; row < arrayPlugins_->size(); ++row) {
    const TourPluginEntry& entry = *(*arrayPlugins_)[row];
    if (const QBUIAppCheckBoxCellView* cell = cellAtRow(static_cast<int>(row)))
      prefpane::paneLog(row_.className, 3, "-- item at row %d (identifier: %s, state: %d)", static_cast<int>(row),
                        cell->identifier().toUtf8().constData(), static_cast<int>(cell->state()));
    prefpane::paneLog(row_.className, 3, "-- plugin: %s application found: %d, profile existing: %d",
                      entry.friendlyName().c_str(), entry.appFound(), entry.existingProfile());
    if (preselectedProfiles_ && preselectedProfiles_->count(entry.pluginGUID()) && !entry.existingProfile()) ++count;
  }
  return count >= 1;
}

bool DeviceOnboardingViewController::areAllAppsSelected() const {
  if (!arrayPlugins_ || arrayPlugins_->empty()) return false;
  for (const TourPluginRecord& record : *arrayPlugins_) {
    const bool chosen = preselectedProfiles_ && preselectedProfiles_->count(record->pluginGUID());
    if (!chosen && record->appFound() && !record->existingProfile()) return false;
  }
  return true;
}

bool DeviceOnboardingViewController::wasDuplicateSelected() {
  if (!arrayPlugins_ || arrayPlugins_->empty()) return false;
  std::shared_ptr<TourAgentCalls> calls = services_.agent ? services_.agent->daemonProxy() : nullptr;
  if (!calls) {
    prefpane::paneLog(row_.className, 3,
                      dialTour() ? "couldnt connect to proxy returing YES as error code"
                                 : "could not connect to proxy returing YES as error code");
    return true;
  }
  if (!calls->isDeveloperMode()) {
    for (std::size_t row = 0; row < arrayPlugins_->size(); ++row) {
      const TourPluginEntry& entry = *(*arrayPlugins_)[row];
      if (entry.whitelisted().value_or(false)) continue;
      if (QBUIAppCheckBoxCellView* cell = cellAtRow(static_cast<int>(row))) cell->setState(0);
      prefpane::paneLog(row_.className, 3, "turning off state for non whitelisted  profile guid  %s",
                        entry.pluginGUID().c_str());
    }
  }
  std::map<std::string, int> chosenBundles;
  for (std::size_t row = 0; row < arrayPlugins_->size(); ++row)
    if (const QBUIAppCheckBoxCellView* cell = cellAtRow(static_cast<int>(row)); cell && cell->state() == 1)
      ++chosenBundles[(*arrayPlugins_)[row]->appBundle()];
  for (const auto& [bundle, times] : chosenBundles)
    if (times >= 2) {
      prefpane::paneLog(row_.className, 3, "duplicate selected profiles for %s", bundle.c_str());
      return true;
    }
  return false;
}

}  // namespace onboarder::tours
