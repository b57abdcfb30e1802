#include "Mac/PreferencePane/WindowAnalytics.h"

#include <sstream>
#include <string_view>
#include <utility>

#include "CORVAnalytics/CORVAnalytics.h"
#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/Common/Analytics/QBAnalyticsEvent.h"
#include "Mac/PreferencePane/PaneLog.h"

namespace prefpane::WindowAnalytics {
namespace {

// Who the window is in its events and as the sender of its notifications.
constexpr const char* kWindowApplicationId = "com.corvane.brivel";
constexpr const char* kWindowApplicationName = "CorvBrivel";
constexpr const char* kWindowVersion = "10.26.0";

// The categories an event text may start with; any other text is a "ui" event.
constexpr std::string_view kCategories[] = {"ui", "settings"};
constexpr const char* kDefaultCategory = "ui";

// The window's events that have a row of their own in the analytics object: recorded as
// that row.
struct NamedEvent {
  std::string_view text;
  void (corv::QBAnalytics::*record)();
};
constexpr NamedEvent kNamedEvents[] = {
    {"restoreDefaultsCancelButtonClicked", &corv::QBAnalytics::restoreDefaultsCancelButtonClicked},
    {"SSOProfileButtonClicked", &corv::QBAnalytics::SSOProfileButtonClicked},
    {"add_devices", &corv::QBAnalytics::addDevicesButtonClicked},
    {"add_bluetooth_device", &corv::QBAnalytics::addBluetoothDeviceButtonClicked},
    {"add_kestrin_device", &corv::QBAnalytics::addKestrinDeviceButtonClicked},
    {"gestures_learn_more", &corv::QBAnalytics::gesturesLearnMoreButtonClicked},
    {"pivex_learn_more_button_clicked", &corv::QBAnalytics::pivexLearnMoreButtonClicked},
    {"remove_travex_host_continue", &corv::QBAnalytics::removeTravexHostContinueButtonClicked},
    {"remove_travex_host_cancel", &corv::QBAnalytics::removeTravexHostCancelButtonClicked},
    {"remove_travex_host_modal_closed", &corv::QBAnalytics::removeTravexHostModalClosed},
};

bool isCategory(const std::string& word) {
  for (std::string_view category : kCategories)
    if (word == category) return true;
  return false;
}

}  // namespace

void install(runloop::RunLoop& mainLoop) {
  static const bool installed = [&mainLoop] {
    corv::CORVAnalytics::Environment environment;
    environment.settings =
        corv::CORVAnalyticsSettings::forSuiteProcess(kWindowApplicationId, kWindowApplicationName, kWindowVersion);
    environment.mainLoop = &mainLoop;
    // The opt-in is read from its files at every decision, so the window needs no
    // notification centre of the process's lifetime to follow the agent's changes.
    environment.notifications = nullptr;
    corv::CORVAnalytics::setSharedEnvironment(std::move(environment));
    // Made as the window's class before anything asks for the plain framework object.
    return corv::QBAnalytics::sharedAnalytics() != nullptr;
  }();
  (void)installed;
}

plist::Dictionary eventDictionary(const std::string& event) {
  std::istringstream words(event);
  std::string first;
  words >> first;
  corv::QBAnalyticsEvent row;
  std::string name = first;
  if (isCategory(first)) {
    row.category = plist::Value(first);
    name.clear();
    words >> name;
  } else {
    row.category = plist::Value(kDefaultCategory);
  }
  if (!name.empty()) row.name = plist::Value(name);
  std::string data;
  std::getline(words >> std::ws, data);
  if (!data.empty()) row.data = plist::Value(data);
  return row.dictionary();
}

void recordEvent(const char* event) {
  paneLog("PrefsPane", 3, "analytics: %s", event);
  if (!event || !*event) return;
  corv::QBAnalytics* analytics = corv::QBAnalytics::sharedAnalytics();
  if (!analytics) return;
  for (const NamedEvent& named : kNamedEvents)
    if (named.text == event) return (analytics->*named.record)();
  analytics->sendAnalyticsWithDictionary(eventDictionary(event));
}

}  // namespace prefpane::WindowAnalytics
