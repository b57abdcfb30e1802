// AppSSPopupController: the applications it offers, adding a profile for one, installing
// ready-made profiles and removing a profile.

#include <QFileDialog>
#include <QGuiApplication>
#include <QTimer>

#include <filesystem>

#include "Mac/Common/Gui/NSBundle+Icon.h"
#include "Mac/Common/OtherAdditions/ApplicationBundle.h"
#include "Mac/PreferencePane/AppSS/AppSSApplicationList.h"
#include "Mac/PreferencePane/AppSS/AppSSOpenPanelProxyModel.h"
#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/Controls/QBUIThumbSwitch.h"
#include "Mac/PaneLog/PaneLog.h"
#include "Mac/PreferencePane/Helpers/PaneStrings.h"
#include "Mac/PreferencePane/Pages/DeviceViewController.h"

namespace prefpane {

namespace {

constexpr const char* kTag = "AppSSPopupController";
// After an open-panel choice of a plug-in's application, the page installs its profiles.
constexpr int kInstallProfilesDelayMs = 250;

// The error_code form does not throw: a path that cannot be examined counts as missing.
bool exists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

}  // namespace

// Computes on the calling thread and stores nothing here; addNewProfile() passes the result to
// takeComputedLists(). The local daemon holds the agent reference until compute() has returned.
AppSSComputedLists AppSSPopupController::updatedFilteredApplicationsList() {
  AppSSApplicationDiscovery discovery(context_.discovery());
  AppSSApplicationList computation(discovery, pluginsAreSupported(), modelId_, unitId_);
  AppSSAgentRef daemon = agent();
  return computation.compute(daemon.get());
}

// The candidates are the entries strictly between markers 104 and 105. In 101, 104, A, B, 105 the
// label is at 1 and the install marker at 4, so A and B are returned.
std::optional<AppSSList> AppSSPopupController::mirellePotentials() const {
  if (!pluginsAreSupported() || !finalListOfApplications_) return std::nullopt;
  const AppSSList& list = *finalListOfApplications_;
  auto label = std::find_if(list.begin(), list.end(),
                            [](const AppSSListEntry& e) { return isMarker(e, AppSSListMarkerMirelleAppsLabel); });
  if (label == list.end()) return std::nullopt;
  auto install = std::find_if(label, list.end(),
                              [](const AppSSListEntry& e) { return isMarker(e, AppSSListMarkerInstallMirelleProfiles); });
  // A distance of 1 means the markers touch. That gives nullopt, so a list returned from here
  // always holds at least one entry.
  if (install == list.end() || install - label < 2) return std::nullopt;
  return AppSSList(label + 1, install);
}

// Without plug-in support the lists are computed afresh here; with it, the list already held is
// used. The ticks are set up before the table is reloaded.
void AppSSPopupController::addNewProfile() {
  if (!pluginsAreSupported()) takeComputedLists(updatedFilteredApplicationsList());
  // The keys are row numbers of the current list, so ticks made for an earlier list could fall on
  // other applications.
  markedForInstall_.clear();
  // Candidates start out ticked: in 101, 104, A, B, 105 these are rows 2 and 3.
  if (const auto candidates = mirellePotentials(); candidates && finalListOfApplications_)
    for (std::size_t row = 0; row < finalListOfApplications_->size(); ++row)
      if (std::find(candidates->begin(), candidates->end(), (*finalListOfApplications_)[row]) != candidates->end())
        markedForInstall_[static_cast<int>(row)] = true;
  // With no application left to offer, the panel of files takes the place of the list.
  if (numberOfRemainingApplications() == 0) {
    addNewProfileUsingOpenPanel();
    return;
  }
  switchToPanelAtIndex(2);
  reloadTable(runningAppListTableView_);
  updateViewGeometryToAccountForScrollBarsInTableView(runningAppListTableView_);
}

// True means the file can be chosen. A desktop entry is judged by its application's profile,
// another file by its own path.
bool AppSSPopupController::panelShouldEnablePath(const std::string& path) const {
  if (path.empty()) return false;
  // The length must exceed 8, the length of the suffix, which also keeps the start position of
  // compare() within the string.
  if (path.size() > 8 && path.compare(path.size() - 8, 8, ".desktop") == 0) {
    AppSSApplicationDiscovery discovery(context_.discovery());
    const auto application = discovery.applicationAtPath(path);
    // An entry that yields no application has no profile to be matched with, so it stays
    // selectable.
    if (!application) return true;
    AppSSApplicationList rules(discovery, pluginsAreSupported(), modelId_, unitId_);
    return !rules.profileAlreadyExistsForApplication(deviceProfilesList_, *application, agent().get());
  }
  const QString chosen = QString::fromStdString(path);
  for (const AppSSListEntry& entry : deviceProfilesList_.value_or(AppSSList{}))
    if (const auto* profile = std::get_if<plist::Dictionary>(&entry);
        profile && chosen.compare(QString::fromStdString(profile->getString("path")), Qt::CaseInsensitive) == 0)
      return false;
  return true;
}

// Raises the shade, closes the popup and returns without waiting for the choice. Either kind of
// panel reports through done, which handles the choice and then lowers the shade.
void AppSSPopupController::addNewProfileUsingOpenPanel() {
  auto shade = [this](bool show) {
    if (context_.showBackgroundShade) context_.showBackgroundShade(show);
  };
  shade(true);
  dismissPopup();
  // The panel may answer after the controller is gone. The weak pointer is tested before anything
  // is reached through this.
  auto done = [this, shade, alive = std::weak_ptr<bool>(alive_)](std::optional<std::string> chosen) {
    if (!alive.lock()) return;
    if (chosen) {
      AppSSApplicationDiscovery discovery(context_.discovery());
      const auto application = discovery.applicationAtPath(*chosen);
      // Plug-ins are compared by the program's path, so a desktop entry is first resolved to it; a
      // choice that cannot be resolved is compared as it stands.
      const std::string path = application ? application->path : *chosen;
      std::optional<std::string> pluginGuid;
      if (pluginsAreSupported())
        if (AppSSAgentRef daemon = agent())
          for (std::int32_t i = 0;; ++i) {
            // The number of plug-ins is not asked for: indexes run from 0 until one gives no
            // information.
            auto info = daemon->getPluginInfoAtIndex(i, modelId_);
            if (!info) break;
            if (pathsEffectivelyEqual(info->getString("path"), path)) {
              pluginGuid = info->getString("pluginGUID");
              break;
            }
          }
      if (pluginGuid) {
        // With this as the timer's context, Qt drops the call if the controller is destroyed
        // during the delay. The identifier is captured by value because pluginGuid ends with this
        // function.
        QTimer::singleShot(kInstallProfilesDelayMs, this, [this, guid = *pluginGuid] {
          installProfilesOnPage({guid});
        });
      } else {
        // The entry chosen, not the first of its program: its name is the profile's.
        addNewProfileInDaemonForApplicationAtPath(*chosen);
      }
    }
    shade(false);
  };
  auto enabled = [this](const std::string& path) { return panelShouldEnablePath(path); };
  QWidget* window = frontmostView_ ? frontmostView_->window() : nullptr;
  // A panel supplied by the context replaces the Qt dialog and gets the same filter and
  // completion.
  if (context_.openPanel) {
    context_.openPanel(window, enabled, done);
    return;
  }
  auto* dialog = new QFileDialog(window, QString(), QStringLiteral("/usr/share/applications"),
                                 QStringLiteral("*.desktop"));
  // Qt applies a proxy model only to its own dialog, so a native one would show no disabled
  // entries.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setLabelText(QFileDialog::Accept, paneLocalizedString(resources_, "ChooseButton"));
  dialog->setProxyModel(new AppSSOpenPanelProxyModel(enabled, dialog));
  dialog->setWindowModality(Qt::WindowModal);
  // finished is sent for acceptance and for cancelling, so done runs in both cases; cancelling
  // gives nullopt and just lowers the shade.
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
    const QStringList files = dialog->selectedFiles();
    done(result == QDialog::Accepted && !files.isEmpty() ? std::optional(files.first().toStdString()) : std::nullopt);
    // The dialog is still sending its signal here, so its deletion waits for the event loop. The
    // proxy model, its child, goes with it.
    dialog->deleteLater();
  });
  dialog->open();
}

// Everything that can refuse the application comes before addProfile(); the page, title and badge
// are updated only after it.
void AppSSPopupController::addNewProfileInDaemonForApplicationAtPath(const std::string& path) {
  if (!exists(path)) return;
  AppSSApplicationDiscovery discovery(context_.discovery());
  const auto application = discovery.applicationAtPath(path);
  if (!application) return;
  AppSSApplicationList rules(discovery, pluginsAreSupported(), modelId_, unitId_);
  if (!rules.isValidRunningAppWithBundleIdentifier(application->identifier, application->path, &*application)) {
    paneLog(kTag, 1, "-- no profile for %s: not an application this device takes a profile for", path.c_str());
    return;
  }
  AppSSAgentRef daemon = agent();
  if (!daemon) {
    // Nothing is stored: the page keeps the profile it edits and the popup shows what it had.
    paneLog(kTag, 0, "ERROR: no agent to add a profile for %s", path.c_str());
    reloadTable(appListTableView_);
    reloadTable(runningAppListTableView_);
    return;
  }
  const auto bundle = corv::ApplicationBundle::atPath(application->desktopFile);
  const std::string name = bundle ? CorvaneAdditions::displayFriendlyName(*bundle).value_or("") : std::string();
  // The key is worked out from a list fetched from the agent now, not from deviceProfilesList_,
  // which may be older.
  const std::string key =
      AppSSApplicationList::profilePathForApplication(profileListFromAgent(daemon.get(), modelId_, unitId_), *application);
  daemon->addProfile(modelId_, unitId_, name, application->identifier, key);
  // The page is pointed at the new profile before the refreshes below.
  if (associatedDeviceVC_) associatedDeviceVC_->currentConfiguredProfilePath = key;
  reportSettingsChanged();
  analytics().applicationProfileAdded(
      name, plist::Dictionary{{"params", plist::Dictionary{{"CommandLineArgs", ""}, {"Executable", name}, {"VersionInfo", ""}}}},
      modelId_, extendedModelId_);
  getProfileDataAndUpdateUI(false, true);
  updateVCUIForAllProfiles(false, true);
  if (associatedDeviceVC_) associatedDeviceVC_->refreshSettings();
  const std::optional<QPixmap> icon = entryIcon(application->desktopFile);
  setApplicationTitle(QString::fromStdString(name), icon, icon, false, true);
  updateBadge();
  dismissPopup();
}

// Turns the ticked rows into plug-in identifiers and hands them to the page in one call. Rows
// without an existing program or a plug-in identifier are left out.
void AppSSPopupController::installMirelleProfiles() {
  AppSSAgentRef daemon = agent();
  if (!daemon) return;
  std::vector<std::string> guids;
  const AppSSList list = finalListOfApplications_.value_or(AppSSList{});
  for (const auto& [row, ticked] : markedForInstall_) {
    // The sign is tested before the cast, which would turn -1 into a huge index. The range test
    // protects list[row] below.
    if (!ticked || row < 0 || static_cast<std::size_t>(row) >= list.size()) continue;
    const auto* application = std::get_if<AppSSApplication>(&list[row]);
    if (!application || !exists(application->path) || std::filesystem::path(application->path).filename().empty())
      continue;
    if (auto info = daemon->getPluginInfoForApplicationPath(application->path); info && info->contains("pluginGUID"))
      guids.push_back(info->getString("pluginGUID"));
  }
  dismissPopup();
  installProfilesOnPage(guids);
}

// Reached from the ticked candidates and from the open panel's delayed call. An installer supplied
// by the context takes precedence over the page's own method.
void AppSSPopupController::installProfilesOnPage(const std::vector<std::string>& guids) {
  if (!associatedDeviceVC_) {
    paneLog(kTag, 0, "ERROR: no page installs the ready-made profiles of %zu plug-ins", guids.size());
    return;
  }
  if (context_.installProfiles) {
    context_.installProfiles(*associatedDeviceVC_, guids);
    return;
  }
  plist::Array profiles;
  for (const std::string& guid : guids) profiles.push_back(plist::Value(guid));
  associatedDeviceVC_->installProfiles(profiles);
}

void AppSSPopupController::deleteButtonWasClickedOnCell(QBUIAppSSTableCellView* cell) {
  if (!cell || !deviceProfilesList_ || deviceProfilesList_->empty()) return;
  // The cell's tag is its row in deviceProfilesList_. A negative tag becomes a huge number here,
  // so the check below tests the tag itself.
  markedForRemoval_ = static_cast<std::uint64_t>(cell->tag());
  // Cleared before the checks, so that a click that ends early leaves no earlier path to be
  // confirmed.
  pathMarkedForRemoval_.reset();
  if (cell->tag() < 0 || markedForRemoval_ >= deviceProfilesList_->size()) return;
  const auto* profile = std::get_if<plist::Dictionary>(&(*deviceProfilesList_)[markedForRemoval_]);
  if (!profile) return;
  // The path is kept because a row number could mean another profile if the list changes before
  // the answer.
  pathMarkedForRemoval_ = profile->getString("path");
  const Qt::KeyboardModifiers held =
      context_.modifiers ? context_.modifiers() : QGuiApplication::queryKeyboardModifiers();
  // Alt alone skips the question. The keypad flag is masked out, so Alt with it still counts,
  // while Alt with Shift does not.
  if ((held & ~Qt::KeypadModifier) == Qt::AltModifier) {
    applicationProfileRemovalWasConfirmed();
    return;
  }
  if (!profile->contains("name")) return;
  const QString name = QString::fromStdString(profile->getString("name"));
  dismissPopup();
  if (context_.showDeleteConfirmation) context_.showDeleteConfirmation(name);
}

// Called directly for an Alt click, otherwise once the question is confirmed; the path to remove
// comes from pathMarkedForRemoval_.
void AppSSPopupController::applicationProfileRemovalWasConfirmed() {
  AppSSAgentRef daemon = agent();
  // Taking the path also clears it, so a second confirmation finds none and removes nothing.
  const std::optional<std::string> path = std::exchange(pathMarkedForRemoval_, std::nullopt);
  // The profile confirmed is removed only while the list still holds it.
  bool listed = false;
  for (const AppSSListEntry& entry : deviceProfilesList_.value_or(AppSSList{}))
    if (const auto* profile = std::get_if<plist::Dictionary>(&entry); profile && path && profile->getString("path") == *path)
      listed = true;
  if (daemon && listed) {
    analytics().applicationProfileRemoved(appFriendlyNameForAppPath(*path).value_or(""), modelId_, extendedModelId_);
    daemon->removeProfile(modelId_, unitId_, *path);
    // If the removed profile was the one being edited, editing moves to all applications before
    // the page refreshes.
    if (currentProfilePath() == *path) {
      setProfileBeingEditedToAllApplications();
      if (associatedDeviceVC_) associatedDeviceVC_->refreshSettings();
    }
    updateBadge();
    reportSettingsChanged();
  }
  // Runs even when nothing was removed, so the popup is filled again in either case.
  populateUIWithEnabledPrefs();
}

}  // namespace prefpane
