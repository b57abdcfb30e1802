/*
 * Builds the two lists the popup shows: the profiles the device has, and the applications that can
 * still get one. compute() fetches the profiles first, because each application is then checked
 * against them, and afterwards gathers running, installed and plug-in applications and joins them
 * with marker entries for labels, separators and end caps. Paths are compared through
 * pathsEffectivelyEqual in most places, and a profile's bundle id settles which of several entries
 * sharing a program it belongs to.
 */
#include "Mac/PreferencePane/AppSS/AppSSApplicationList.h"

#include <QString>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <set>

#include "Mac/Common/FoundationAdditions/NSURL+FilenameAdjustment.h"

namespace prefpane {

namespace {

// The browsers' bundle identifiers, then their desktop file ids.
constexpr const char* kAppSSBrowserBundleIds[] = {"com.google.Chrome", "org.apple.Safari", "org.mozilla.firefox",
                                                  "google-chrome",     "firefox",          "firefox-esr",
                                                  "chromium",          "org.chromium.Chromium"};

bool lessByName(const std::string& a, const std::string& b) {
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
}

void sortByName(std::vector<AppSSApplication>& applications) {
  // A stable sort keeps the discovery's order among applications with equal names.
  std::stable_sort(applications.begin(), applications.end(),
                   [](const AppSSApplication& a, const AppSSApplication& b) { return lessByName(a.name, b.name); });
}

bool fileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && std::filesystem::exists(path, error);
}

}  // namespace

// One mutex for the whole process, so computations of different list objects also take turns.
std::mutex& appsRunningAppsListMutex() {
  static std::mutex mutex;
  return mutex;
}

bool isAppSSBrowserIdentifier(const std::string& identifier) {
  return std::any_of(std::begin(kAppSSBrowserBundleIds), std::end(kAppSSBrowserBundleIds),
                     [&](const char* browser) { return identifier == browser; });
}

std::string fileURLString(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString();
}

bool pathsEffectivelyEqual(const std::string& a, const std::string& b) {
  // An empty path equals nothing, not even another empty one, so a profile without a path matches
  // no application.
  if (a.empty() || b.empty()) return false;
  return EffectiveEquality::isEffectivelyEqualTo(QUrl::fromLocalFile(QString::fromStdString(a)),
                                                 QUrl::fromLocalFile(QString::fromStdString(b)));
}

std::optional<AppSSList> profileListFromAgent(AppSSAgent* agent, std::uint32_t modelId, std::uint32_t unitId) {
  if (!agent) return std::nullopt;
  auto profiles = agent->getProfilesList(modelId, unitId);
  // No answer gives nullopt, while an empty answer gives a list of just the four markers. Callers
  // can thus tell an unreachable agent from a device without profiles.
  if (!profiles) return std::nullopt;
  std::vector<plist::Dictionary> sorted;
  for (const plist::Value& value : *profiles)
    if (const plist::Dictionary* profile = value.asDict()) sorted.push_back(*profile);
  std::stable_sort(sorted.begin(), sorted.end(), [](const plist::Dictionary& a, const plist::Dictionary& b) {
    return lessByName(a.getString("name"), b.getString("name"));
  });
  AppSSList list{AppSSListMarkerTopEndcap, AppSSListMarkerAllApplications};
  for (plist::Dictionary& profile : sorted) list.emplace_back(std::move(profile));
  // The cast selects the entry type's integer alternative, which holds the markers.
  list.emplace_back(std::int64_t(AppSSListMarkerAddApplication));
  list.emplace_back(std::int64_t(AppSSListMarkerBottomEndcap));
  return list;
}

bool AppSSApplicationList::profileAlreadyExistsForPath(const std::optional<AppSSList>& profiles,
                                                       const std::string& path) {
  if (!profiles || path.empty()) return false;
  for (const AppSSListEntry& entry : *profiles) {
    const auto* profile = std::get_if<plist::Dictionary>(&entry);
    if (profile && pathsEffectivelyEqual(profile->getString("path"), path)) return true;
  }
  return false;
}

bool AppSSApplicationList::profileAlreadyExistsForApplication(const std::optional<AppSSList>& profiles,
                                                               const AppSSApplication& application,
                                                               AppSSAgent* agent) const {
  if (!profiles) return false;
  for (const AppSSListEntry& entry : *profiles) {
    const auto* profile = std::get_if<plist::Dictionary>(&entry);
    if (!profile) continue;
    const std::string path = profile->getString("path");
    // A profile keyed by the desktop file belongs to exactly this entry, so neither the bundle id
    // nor the program matters.
    if (pathsEffectivelyEqual(path, application.desktopFile)) return true;
    if (!pathsEffectivelyEqual(path, application.path)) continue;
    const std::string owner = profile->getString("bundleId");
    const auto ownerEntry = owner.empty() ? std::nullopt : discovery_.applicationOfProfile(path, owner);
    // The program matches, but a sibling entry may own the profile. If "term" and "term-server"
    // both start /usr/bin/term and the profile's bundleId is "term", the server entry does not
    // count as having it. A profile with no bundle id, or one whose entry cannot be found, counts
    // for each entry of the program.
    if (!ownerEntry || ownerEntry->identifier != owner || ownerEntry->identifier == application.identifier) return true;
    // A program that has a plug-in is covered by the one profile, whichever entry owns it.
    if (agent)
      if (auto plugin = agent->getPluginInfoForApplicationPath(application.path); plugin && plugin->contains("pluginGUID"))
        return true;
  }
  return false;
}

std::string AppSSApplicationList::profilePathForApplication(const std::optional<AppSSList>& profiles,
                                                            const AppSSApplication& application) {
  // The program's path is the usual key. Once a profile holds it, a sibling entry gets its desktop
  // file as key instead, which keeps the two profiles apart: the first is stored under
  // /usr/bin/term, the second under the path of term-server.desktop.
  if (!application.desktopFile.empty() && profileAlreadyExistsForPath(profiles, application.path))
    return application.desktopFile;
  return application.path;
}

bool AppSSApplicationList::isValidRunningAppWithBundleIdentifier(const std::string& identifier,
                                                                 const std::string& path,
                                                                 const AppSSApplication* application) const {
  if (identifier.empty() || identifier == kAppSSOwnBundleIdentifier || path.empty()) return false;
  // With plug-ins supported, a browser must also have its desktop entry in the local or system
  // applications folder, and a null application fails. Without them, browsers are treated like
  // other applications.
  if (pluginsSupported_ && isAppSSBrowserIdentifier(identifier))
    return application && discovery_.isLocalOrSystemApplication(*application);
  return true;
}

AppSSComputedLists AppSSApplicationList::compute(AppSSAgent* agent) {
  // Held until the return, agent calls included. The mutex is not recursive, so a caller must not
  // already hold it.
  std::lock_guard lock(appsRunningAppsListMutex());
  AppSSComputedLists result;
  result.profiles = profileListFromAgent(agent, modelId_, unitId_);

  // Reads result.profiles by reference, so the profiles have to be in place before the first call.
  const auto offered = [&](const AppSSApplication& application) {
    return isValidRunningAppWithBundleIdentifier(application.identifier, application.path, &application) &&
           !profileAlreadyExistsForApplication(result.profiles, application, agent);
  };
  std::vector<AppSSApplication> running;
  for (AppSSApplication& application : discovery_.runningApplications())
    if (offered(application)) running.push_back(std::move(application));
  std::vector<AppSSApplication> other;
  // Running applications are mostly installed too; those whose program is already in the running
  // list are left out here, so none shows up in both.
  for (AppSSApplication& application : discovery_.installedApplications()) {
    if (!offered(application)) continue;
    const QString path = QString::fromStdString(application.path);
    const bool isRunning = std::any_of(running.begin(), running.end(), [&](const AppSSApplication& r) {
      return path.compare(QString::fromStdString(r.path), Qt::CaseInsensitive) == 0;
    });
    if (!isRunning) other.push_back(std::move(application));
  }
  sortByName(running);
  sortByName(other);

  AppSSList list{AppSSListMarkerTopEndcap};
  if (pluginsSupported_) {
    // The profiles stay as fetched, and applications keeps its initial value.
    if (!agent) return result;  // nothing can be offered
    std::vector<AppSSApplication> candidates;
    std::set<std::string> seenGuids;
    const bool developerMode = agent->isDeveloperMode();
    // The number of plug-ins is not known beforehand; the first index without an answer ends the
    // loop.
    for (std::int32_t i = 0;; ++i) {
      auto info = agent->getPluginInfoAtIndex(i, modelId_);
      if (!info) break;
      if (!info->getBool("whitelisted") && !developerMode) continue;
      const std::string path = info->getString("path");
      if (path.empty()) continue;
      const std::string guid = info->getString("pluginGUID");
      // Drops plug-ins whose application is missing and those that already have a profile.
      if (agent->isPluginInstalled(guid, modelId_, unitId_, false) != AppSSAgent::kPluginApplicationInstalledWithoutProfile)
        continue;
      // The order of the tests matters: a GUID is recorded only once its file is known to exist,
      // so an entry with a missing file does not block a later one with the same GUID.
      if (!fileExists(path) || !seenGuids.insert(guid).second) continue;
      AppSSApplication candidate;
      candidate.path = path;
      candidate.name = info->getString("name");
      // An application unknown to the discovery stays a candidate, with desktopFile and identifier
      // left empty.
      if (auto known = discovery_.applicationAtPath(path)) {
        candidate.desktopFile = known->desktopFile;
        candidate.identifier = known->identifier;
      }
      result.pluginInfoByURL[fileURLString(path)] = *info;
      candidates.push_back(std::move(candidate));
    }
    auto isCandidate = [&](const AppSSApplication& application) {
      return std::any_of(candidates.begin(), candidates.end(),
                         [&](const AppSSApplication& c) { return pathsEffectivelyEqual(c.path, application.path); });
    };
    // Candidates get their own section, so they are taken out of the other two groups to avoid
    // listing them twice.
    std::erase_if(running, isCandidate);
    std::erase_if(other, isCandidate);
    std::vector<AppSSApplication> distinct;
    for (AppSSApplication& candidate : candidates)
      if (std::find(distinct.begin(), distinct.end(), candidate) == distinct.end()) distinct.push_back(candidate);
    if (!distinct.empty()) {
      list.emplace_back(std::int64_t(AppSSListMarkerMirelleAppsLabel));
      for (AppSSApplication& candidate : distinct) list.emplace_back(std::move(candidate));
      list.emplace_back(std::int64_t(AppSSListMarkerInstallMirelleProfiles));
      list.emplace_back(std::int64_t(AppSSListMarkerOtherAppsLabel));
    }
    // Moving the elements into the list left the vector's size unchanged, so the count is still
    // right.
    result.candidateCount = distinct.size();
  }
  // The separator appears only between two groups that both have rows. With one running
  // application A and one other B, and no candidates, the list is top end cap, A, separator, B,
  // separator, other entry, bottom end cap.
  const bool separate = !running.empty() && !other.empty();
  for (AppSSApplication& application : running) list.emplace_back(std::move(application));
  if (separate) list.emplace_back(std::int64_t(AppSSListMarkerRunningSeparator));
  for (AppSSApplication& application : other) list.emplace_back(std::move(application));
  list.emplace_back(std::int64_t(AppSSListMarkerOtherSeparator));
  list.emplace_back(std::int64_t(AppSSListMarkerOtherEntry));
  list.emplace_back(std::int64_t(AppSSListMarkerBottomEndcap));
  result.applications = std::move(list);
  return result;
}

}  // namespace prefpane
