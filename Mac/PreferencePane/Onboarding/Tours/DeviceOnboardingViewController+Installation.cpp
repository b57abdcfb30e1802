// The installation of the chosen plug-ins and profiles: one request per chosen row, handed
// to the agent at once; a result timer of 30 seconds per missing result; the results as
// they come; Try again for what did not install.

#include <algorithm>

#include "Mac/CorvUIControls/CorvaneProgressIndicator.h"
#include "Mac/Common/OtherAdditions/PluginProfileLists.h"
#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PaneLog/PaneLog.h"

namespace onboarder::tours {

namespace {

constexpr const char* kRequestModelId = "modelId";
constexpr const char* kRequestPluginGUID = "pluginGUID";
constexpr const char* kRequestBundleId = "bundleId";
constexpr const char* kRequestWhitelisted = "whitelisted";
constexpr const char* kPublisherCorvane = "Corvane Inc.";

bool flag(const plist::Dictionary& values, const char* key) { return values.getBool(key, false); }

}  // namespace

plist::Dictionary DeviceOnboardingViewController::fillPluginToInstallWithForIndexAndModelID(
    const TourPluginEntry& entry, std::size_t index, std::uint32_t modelId) const {
  const std::string guid = entry.pluginGUID();
  const auto& list = plugin_profile_lists::pluginWhiteList();
  const bool whitelisted = std::find(list.begin(), list.end(), guid) != list.end();
  std::string bundle;
  if (arrayPlugins_ && index < arrayPlugins_->size())
    if (const plist::Value* id = (*arrayPlugins_)[index]->values.get(kEntryBundleID); id && id->asString())
      bundle = *id->asString();
  return plist::Dictionary{{kRequestModelId, plist::Value(static_cast<std::int64_t>(modelId))},
                           {kRequestPluginGUID, plist::Value(guid)},
                           {kRequestBundleId, plist::Value(bundle)},
                           {kRequestWhitelisted, plist::Value(whitelisted)}};
}

void DeviceOnboardingViewController::proceedToInstallProfiles() {
  setListTexts("INSTALLING_PROFILES", "PROFILES_ARE_BEING_INSTALLED", "CANCEL_BUTTON_TITLE");
  if (!dialTour() && buttonLayout_) buttonLayout_->setCurrentIndex(0);
  if (optimizedAppsButton_) optimizedAppsButton_->setStyleSheetKey("secondaryButtonStyleSheet");
  dictPluginsToInstall_.clear();
  grayoutUnselectedApps();

  const int rows = optimizedAppsTableView_ ? optimizedAppsTableView_->rowCount() : 0;
  for (int row = 0; row < rows && arrayPlugins_ && static_cast<std::size_t>(row) < arrayPlugins_->size(); ++row) {
    const TourPluginRecord entry = (*arrayPlugins_)[static_cast<std::size_t>(row)];
    QBUIAppCheckBoxCellView* cell = cellAtRow(row);
    const bool open = !entry->existingProfile() && !flag(entry->values, kEntryInstallSucceeded);
    const bool chosen = cell ? open && cell->hasCheckbox() && cell->state() != 0
                             : open && preselectedProfiles_ && preselectedProfiles_->count(entry->pluginGUID());
    if (chosen) {
      if (cell) {
        const QRect frame = cell->rect();
        auto* spinner = new CorvaneProgressIndicator(
            QRect(frame.x() + frame.width() - 32, frame.y() + (frame.height() - 32) / 2, 22, 22), 2.0, true, cell);
        spinner->show();
        spinner->startAnimating();
      }
      dictPluginsToInstall_.push_back(
          plist::Value(fillPluginToInstallWithForIndexAndModelID(*entry, static_cast<std::size_t>(row), row_.installModelId)));
    }
    if (cell) cell->setHasCheckbox(false);
  }
  if (dictPluginsToInstall_.empty()) return;

  std::shared_ptr<TourAgentCalls> calls = services_.agent ? services_.agent->daemonProxy() : nullptr;
  arrayPluginInstallerNotificationsReceived_.emplace();
  // Without an agent the timer still runs: the page reaches its failure page in time.
  startPluginInstallerTimer();
  if (calls) calls->installPlugins(dictPluginsToInstall_);
  else prefpane::paneLog(row_.className, 0, "Could not access daemon proxy!");
  setOnboardingState(TourStateInstallingProfiles);
  if (services_.settingsChanged) services_.settingsChanged();
}

void DeviceOnboardingViewController::startPluginInstallerTimer() {
  stopPluginInstallerTimer();
  const auto requested = static_cast<std::int64_t>(dictPluginsToInstall_.size());
  const auto received = static_cast<std::int64_t>(
      arrayPluginInstallerNotificationsReceived_ ? arrayPluginInstallerNotificationsReceived_->size() : 0);
  const std::int64_t missing = requested - received;
  if (missing < 1) {
    prefpane::paneLog(row_.className, 3, "We have received results for all %d plugins. No need for timer.",
                      static_cast<int>(requested));
    return;
  }
  prefpane::paneLog(row_.className, 3,
                    "The user requested to install %d plugins but we only got install status for %d of them. Still "
                    "waiting for %d results.",
                    static_cast<int>(requested), static_cast<int>(received), static_cast<int>(missing));
  const runloop::Duration interval = kResultWaitPerPlugin * missing;
  prefpane::paneLog(row_.className, 3, "Starting Plugin Installer timer for %f seconds",
                    std::chrono::duration<double>(interval).count());
  std::weak_ptr<bool> alive = alive_;
  pluginInstallerTimer_ = services_.loop->addTimer(interval, [this, alive] {
    if (const auto live = alive.lock(); live && *live) pluginInstallerTimerFired();
  });
}

void DeviceOnboardingViewController::stopPluginInstallerTimer() {
  if (pluginInstallerTimer_) {
    prefpane::paneLog(row_.className, 1, "Plugin Installer timer already running. Terminating it.");
    pluginInstallerTimer_->cancel();
  }
  pluginInstallerTimer_.reset();
}

void DeviceOnboardingViewController::pluginInstallerTimerFired() {
  prefpane::paneLog(row_.className, 3, "Plugin Installer Timer fired!");
  const plist::Array requests = dictPluginsToInstall_;
  for (const plist::Value& request : requests) {
    const plist::Dictionary* values = request.asDict();
    const std::string guid = values ? values->getString(kRequestPluginGUID) : std::string();
    const auto& received = arrayPluginInstallerNotificationsReceived_;
    if (!received || std::find(received->begin(), received->end(), guid) == received->end()) {
      installResult(plist::Dictionary{{kResultPlugsetterResult, plist::Value(std::int64_t{1})},
                                      {kResultPlugInGuid, plist::Value(guid)},
                                      {kResultNoTimerReschedule, plist::Value(true)}});
      continue;
    }
    bool installed = false;
    if (arrayPlugins_)
      for (const TourPluginRecord& entry : *arrayPlugins_)
        if (entry->pluginGUID() == guid)
          if (const plist::Value* result = entry->values.get(kEntryInstallResult))
            installed = result->asInt64().value_or(1) == 0;
    prefpane::paneLog(row_.className, 3, "-- plugin %s was %s", guid.c_str(),
                      installed ? "installed" : "not installed (failed or cancelled)");
  }
  stopPluginInstallerTimer();
}

void DeviceOnboardingViewController::onTryAgainClicked() {
  stopPluginInstallerTimer();
  const int rows = optimizedAppsTableView_ ? optimizedAppsTableView_->rowCount() : 0;
  for (int row = 0; row < rows && arrayPlugins_ && static_cast<std::size_t>(row) < arrayPlugins_->size(); ++row) {
    const auto index = static_cast<std::size_t>(row);
    TourPluginEntry reset = *(*arrayPlugins_)[index];
    reset.values.remove(kEntryInstallResult);
    const bool found = reset.appFound();
    replaceEntryAtIndex(*arrayPlugins_, index, std::move(reset));
    if (QBUIAppCheckBoxCellView* cell = cellAtRow(row)) {
      removeResultIcons(cell);
      if (found) cell->setHasCheckbox(true);
    }
  }
  setListTexts("INSTALLING_PROFILES", "PROFILES_ARE_BEING_INSTALLED", "CANCEL_BUTTON_TITLE");
  if (buttonLayout_) buttonLayout_->setCurrentIndex(0);
  onInstallProfilesClicked(Sender::kTour);
}

void DeviceOnboardingViewController::installResult(const plist::Dictionary& userInfo) {
  prefpane::paneLog(row_.className, 3, "Notification: %s", plist::Value(userInfo).describe().c_str());
  if (onboardingState_ != TourStateInstallingProfiles) {
    prefpane::paneLog(row_.className, 0,
                      "We have left the installing profiles page. Ignoring any further plugin installer notifications.");
    return;
  }
  // A result that does not say which plug-in or how it went is a failure.
  const plist::Value* guidValue = userInfo.get(kResultPlugInGuid);
  const plist::Value* codeValue = userInfo.get(kResultPlugsetterResult);
  const std::string* guidText = guidValue ? guidValue->asString() : nullptr;
  std::optional<std::int64_t> code = codeValue ? codeValue->asInt64() : std::nullopt;
  if (!guidText || !code) {
    prefpane::paneLog(row_.className, 0, "-- a plug-in result without its plug-in or its code counts as a failure");
    code = -1;
  }
  const std::string guid = guidText ? *guidText : std::string();
  const auto result = static_cast<std::int32_t>(*code);

  const int rows = optimizedAppsTableView_ ? optimizedAppsTableView_->rowCount() : 0;
  for (int row = 0; guidText && arrayPlugins_ && row < rows && static_cast<std::size_t>(row) < arrayPlugins_->size();
       ++row) {
    const auto index = static_cast<std::size_t>(row);
    if ((*arrayPlugins_)[index]->pluginGUID() != guid) continue;
    QBUIAppCheckBoxCellView* cell = cellAtRow(row);
    prefpane::paneLog(row_.className, 3, "-- plugin %s installation was %s",
                      cell ? cell->name().toUtf8().constData() : "", result == 0 ? "successful" : "unsuccessful");
    if (cell) {
      cell->removeSubviewsWithClass<CorvaneProgressIndicator>();
      removeResultIcons(cell);
      addResultIcon(cell, result == 0);
      cell->setHasCheckbox(false);
    }
    TourPluginEntry marked = *(*arrayPlugins_)[index];
    marked.values.set(kEntryInstallResult, plist::Value(static_cast<std::int64_t>(result)));
    if (!arrayPluginInstallerNotificationsReceived_) arrayPluginInstallerNotificationsReceived_.emplace();
    arrayPluginInstallerNotificationsReceived_->push_back(guid);
    if (result == 0) marked.values.set(kEntryInstallSucceeded, plist::Value(true));
    const std::string publisher = marked.values.getString(kEntryPublisher);
    const bool naked = !marked.whitelisted().value_or(false);
    replaceEntryAtIndex(*arrayPlugins_, index, std::move(marked));
    if (result == 0 && services_.pluginInstallOutcome)
      services_.pluginInstallOutcome(true, deviceModelId_, deviceUnitId_,
                                     cell ? cell->identifier().toStdString() : std::string(), publisher,
                                     publisher == kPublisherCorvane, naked, developerMode());
    break;
  }

  const auto selected = static_cast<std::uint32_t>(dictPluginsToInstall_.size());
  std::uint32_t attempted = 0;
  std::uint32_t succeeded = 0;
  if (arrayPlugins_)
    for (const TourPluginRecord& entry : *arrayPlugins_) {
      if (entry->existingProfile()) continue;
      const plist::Value* value = entry->values.get(kEntryInstallResult);
      if (!value) continue;
      ++attempted;
      if (value->asInt64().value_or(1) == 0) ++succeeded;
    }
  prefpane::paneLog(row_.className, 3,
                    "%d apps were selected - %d apps were successfully installed, and we attempted to install %d apps",
                    static_cast<int>(selected), static_cast<int>(succeeded), static_cast<int>(attempted));

  if (succeeded == selected) {
    if (!dialTour()) {
      if (leftButton_) leftButton_->setTitle(QString::fromStdString(text("NO THANKS")));
      if (rightButton_) rightButton_->setTitle(QString::fromStdString(text("INSTALL")));
    }
    if (buttonLayout_) buttonLayout_->setCurrentIndex(0);
    setOnboardingState(TourStateProfilesInstalled);
    setListTexts("PROFILES_INSTALLED", "NEED_RESTART_APPS", "CONTINUE_BUTTON_TITLE");
    if (optimizedAppsButton_) optimizedAppsButton_->setStyleSheetKey("mainButtonStyleSheet");
  } else if (attempted == selected) {
    if (row_.reportsInstallFailures && services_.pluginInstallOutcome && arrayPlugins_) {
      const bool developer = developerMode();
      for (const TourPluginRecord& entry : *arrayPlugins_) {
        const plist::Value* value = entry->values.get(kEntryInstallResult);
        if (!value || value->asInt64().value_or(0) != 1) continue;
        const std::string publisher = entry->values.getString(kEntryPublisher);
        services_.pluginInstallOutcome(false, deviceModelId_, deviceUnitId_, entry->appBundle(), publisher,
                                       publisher == kPublisherCorvane, !entry->whitelisted().value_or(false),
                                       developer);
      }
    }
    if (!dialTour()) {
      if (leftButton_) leftButton_->setTitle(QString::fromStdString(text("TRY AGAIN")));
      if (rightButton_) rightButton_->setTitle(QString::fromStdString(text("CONTINUE_BUTTON_TITLE")));
    }
    if (buttonLayout_) buttonLayout_->setCurrentIndex(1);
    setOnboardingState(TourStateInstallFailed);
    if (optimizedAppsTitle_)
      optimizedAppsTitle_->setText(QString::fromStdString(text("PROBLEM_INSTALLING_PLUGINS")));
    if (optimizedAppsDescription_) {
      // The dial keyboard's text is a plain lookup, the device tours' replace the brand token.
      const std::string trouble = services_.brandedString && !dialTour()
                                      ? services_.brandedString(row_.troubleshootingKey)
                                      : text(row_.troubleshootingKey);
      optimizedAppsDescription_->setText(QString::fromStdString(trouble));
    }
  }

  // Once the page has changed no result counts: a time-out still running (a result that
  // said not to restart it came from outside) has nothing left to wait for.
  if (onboardingState_ != TourStateInstallingProfiles) stopPluginInstallerTimer();
  if (searchingCancelRequest_->load() || userInfo.contains(kResultNoTimerReschedule)) return;
  prefpane::paneLog(row_.className, 3, "About to reschedule the plugin installer timer based on current results.");
  startPluginInstallerTimer();
}

bool DeviceOnboardingViewController::developerMode() {
  std::shared_ptr<TourAgentCalls> calls = services_.agent ? services_.agent->daemonProxy() : nullptr;
  return calls && calls->isDeveloperMode();
}

}  // namespace onboarder::tours
