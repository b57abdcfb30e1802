// The application scan of a device tour: the walk over the catalogue's flags on a worker,
// its outcome on the main thread, and the list page's counted title.

#include <cstdio>

#include "Mac/PreferencePane/Onboarding/Tours/DeviceOnboardingViewController.h"
#include "Mac/PaneLog/PaneLog.h"

namespace onboarder::tours {

namespace {

constexpr runloop::Duration kScanPause = std::chrono::seconds(1);

// What the walk reads of one record.
struct ScanItem {
  bool existingProfile;
  bool appFound;
  std::string pluginGUID;
  std::string friendlyName;
  std::string publisher;
};

// What the walk hands back to its tour.
struct ScanOutcome {
  bool interrupted = false;
  std::optional<std::set<std::string>> preselection;  // the walk's own, when it made one
  struct Report {
    bool found;
    std::string name, publisher;
  };
  std::vector<Report> reports;
};

ScanOutcome walk(const std::vector<ScanItem>& items, std::size_t pending, bool makePreselection,
                 const std::atomic<bool>& cancel, const char* tag) {
  ScanOutcome outcome;
  std::size_t found = 0;
  for (const ScanItem& item : items) {
    if (item.existingProfile) continue;
    if (cancel.load()) {
      prefpane::paneLog(tag, 3, "   -- scanning was interrupted.");
      outcome.interrupted = true;
      break;
    }
    outcome.reports.push_back({item.appFound, item.friendlyName, item.publisher});
    if (!item.appFound) continue;
    if (makePreselection) {
      if (!outcome.preselection) outcome.preselection.emplace();
      outcome.preselection->insert(item.pluginGUID);
    }
    if (++found == pending) {
      prefpane::paneLog(tag, 3, "  -- there were %d apps to search for, and we found %d. Terminating search.",
                        static_cast<int>(found), static_cast<int>(found));
      break;
    }
  }
  return outcome;
}

std::string formatted(const std::string& format, std::int32_t count) {
  // The strings table's format takes one integer (%d or %@ of the other platform).
  std::string text = format;
  const std::string number = std::to_string(count);
  for (const char* token : {"%d", "%i", "%@", "%ld"})
    if (auto at = text.find(token); at != std::string::npos) {
      text.replace(at, std::char_traits<char>::length(token), number);
      return text;
    }
  return text;
}

}  // namespace

void DeviceOnboardingViewController::startSearchingForOptimizedApps() {
  loadPluginCatalogue();
  const std::uint64_t scan = ++latestScan_;
  std::shared_ptr<TourAgentCalls> calls = services_.agent ? services_.agent->daemonProxy() : nullptr;
  if (!calls) {
    prefpane::paneLog(row_.className, 0, "Could not access daemon proxy!");
    return;
  }
  std::vector<ScanItem> items;
  std::size_t pending = 0;
  if (arrayPlugins_)
    for (const TourPluginRecord& record : *arrayPlugins_) {
      const plist::Dictionary& values = record->values;
      items.push_back({record->existingProfile(), record->appFound(), record->pluginGUID(),
                       values.contains(kEntryFriendlyName) ? values.getString(kEntryFriendlyName) : "unknown",
                       values.contains(kEntryPublisher) ? values.getString(kEntryPublisher) : "unknown"});
      if (!record->existingProfile()) ++pending;
    }

  const runloop::TimePoint start = services_.loop->now();
  std::weak_ptr<bool> alive = alive_;
  runloop::RunLoop* loop = services_.loop;
  const char* tag = row_.className;
  // The completion comes no sooner than a second after the start, on the loop's clock.
  auto complete = [this, alive, loop, start, scan](std::optional<std::set<std::string>> preselection) {
    const auto elapsed = loop->now() - start;
    auto apply = [this, alive, scan, preselection = std::move(preselection)]() mutable {
      if (const auto live = alive.lock(); live && *live) onScanningComplete(scan, std::move(preselection));
    };
    if (elapsed < kScanPause)
      loop->addTimer(kScanPause, std::move(apply));
    else
      apply();
  };

  if (items.empty() || pending == 0) {
    prefpane::paneLog(tag, 3, "All apps already have an existing profile.");
    complete(std::nullopt);
    return;
  }

  const bool makePreselection = !preselectedProfiles_.has_value();
  auto cancel = searchingCancelRequest_;
  auto scanned = services_.applicationScanned;
  const bool init = firstRun_;
  auto job = [items = std::move(items), pending, makePreselection, cancel, tag, loop, complete, scanned, init] {
    ScanOutcome outcome = walk(items, pending, makePreselection, *cancel, tag);
    loop->perform([outcome = std::move(outcome), complete, scanned, init]() mutable {
      if (scanned)
        for (const ScanOutcome::Report& report : outcome.reports)
          scanned(report.found, report.name, report.publisher, init);
      if (!outcome.interrupted) complete(std::move(outcome.preselection));
    });
  };
  if (services_.runInBackground)
    services_.runInBackground(std::move(job));
  else
    job();
}

void DeviceOnboardingViewController::onScanningComplete(std::uint64_t scan,
                                                        std::optional<std::set<std::string>> preselection) {
  if (scan != latestScan_) {
    prefpane::paneLog(row_.className, 2, "-- the outcome of an earlier scan is dropped");
    return;
  }
  // The walk's preselection joins a tour that still has none (a set given meanwhile stays).
  if (preselection && !preselectedProfiles_) preselectedProfiles_ = std::move(preselection);
  reloadOptimizedApps();

  std::shared_ptr<TourAgentCalls> calls = services_.agent ? services_.agent->daemonProxy() : nullptr;
  if (!calls) {
    prefpane::paneLog(row_.className, 0, "Could not access daemon proxy!");
    return;
  }
  if (searchingCancelRequest_->load()) {
    prefpane::paneLog(row_.className, 0,
                      "Received application scanning finished notification, but the user just canceled");
    return;
  }
  if (optimizedAppsButton_) optimizedAppsButton_->setStyleSheetKey("mainButtonStyleSheet");

  std::int32_t found = 0;
  std::int32_t existing = 0;
  const TourPluginList plugins = arrayPlugins_.value_or(TourPluginList{});
  for (const TourPluginRecord& record : plugins) {
    const bool isFound = record->appFound() && !record->existingProfile();
    const bool isExisting = !isFound && record->existingProfile();
    if (!isFound && !isExisting) continue;
    const bool developer = calls->isDeveloperMode();
    const bool admitted = developer || record->whitelisted().value_or(true);
    if (isFound) {
      if (developer) prefpane::paneLog(row_.className, 3, "     -- found only in devmode");
      if (admitted) ++found;
    } else if (admitted) {
      ++existing;
    }
  }
  prefpane::paneLog(row_.className, 3, "We found %d apps and %d existing apps", found, existing);
  arrayPlugins_ = TourPluginCatalogue::sortPlugins(plugins);
  reloadOptimizedApps();
  if (!showPage(kPageList)) return;
  if (!dialTour()) {
    if (leftButton_) leftButton_->setTitle(QString::fromStdString(text("NO THANKS")));
    if (rightButton_) rightButton_->setTitle(QString::fromStdString(text("INSTALL")));
    if (buttonLayout_) buttonLayout_->setCurrentIndex(1);
  }

  const std::int32_t n = static_cast<std::int32_t>(arrayPlugins_->size());
  const TourListTexts& texts = listTexts();
  if (found < 1) {
    if (!dialTour() && buttonLayout_) buttonLayout_->setCurrentIndex(0);
    if (existing < 1) {
      prefpane::paneLog(row_.className, 3, "No supported apps were found to be installed.");
      setListTexts("NO_OPTIMIZED_APP", texts.noAppsDescription, texts.noAppsButton);
      setOnboardingState(TourStateNoAppsFound);
      return;
    }
    checkExistingApps();
    updateFoundApps(existing);
    setListTexts(nullptr, "SEEMS_SOME_PROFILES_ALREADY_INSTALLED", "CONTINUE_BUTTON_TITLE");
    setOnboardingState(TourStateProfilesAlreadyInstalled);
    return;
  }
  updateFoundAppsHowManyExisting(found, existing);
  if (n <= found) {
    setListTexts(nullptr, texts.selectDescription, "INSTALL_PROFILES_BUTTON");
    setOnboardingState(TourStateChooseApps);
    return;
  }
  prefpane::paneLog(row_.className, 3, "%d apps were found out of %d total plugin supported apps", found, n);
  setListTexts(nullptr, n == found + existing ? texts.selectDescription : texts.remainingDescription,
               "INSTALL_PROFILES_BUTTON");
  setOnboardingState(TourStateChooseApps);
  checkExistingApps();
}

void DeviceOnboardingViewController::setListTexts(const char* title, const char* description, const char* button) {
  if (title && optimizedAppsTitle_) optimizedAppsTitle_->setText(QString::fromStdString(text(title)));
  if (description && optimizedAppsDescription_)
    optimizedAppsDescription_->setText(QString::fromStdString(text(description)));
  if (button && optimizedAppsButton_) optimizedAppsButton_->setTitle(QString::fromStdString(text(button)));
}

void DeviceOnboardingViewController::updateFoundApps(std::int32_t count) {
  const TourListTexts& texts = listTexts();
  if (count != 1) {
    prefpane::paneLog(row_.className, 3, "%d apps were found.", count);
    if (optimizedAppsTitle_)
      optimizedAppsTitle_->setText(QString::fromStdString(formatted(text(texts.foundPlural), count)));
    return;
  }
  prefpane::paneLog(row_.className, 3, "One app was found.");
  if (optimizedAppsTitle_) optimizedAppsTitle_->setText(QString::fromStdString(formatted(text(texts.foundSingle), 1)));
}

void DeviceOnboardingViewController::updateFoundAppsHowManyExisting(std::int32_t found, std::int32_t existing) {
  const std::size_t n = arrayPlugins_ ? arrayPlugins_->size() : 0;
  if (n != static_cast<std::size_t>(found) + static_cast<std::size_t>(existing)) {
    updateFoundApps(found);
    return;
  }
  prefpane::paneLog(row_.className, 3,
                    "%d apps were found (plugins not installed), and %d apps have already installed plugins", found,
                    existing);
  if (optimizedAppsTitle_)
    optimizedAppsTitle_->setText(QString::fromStdString(formatted(text(listTexts().foundPlural), found)));
}

}  // namespace onboarder::tours
