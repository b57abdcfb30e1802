#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

#include <memory>

#include "CORVAnalytics/CORVAnalytics.h"
#include "Mac/Common/Analytics/QBAnalytics.h"
#include "Mac/PaneLog/PaneLog.h"

namespace prefpane::WindowAnalytics {
namespace {

// Who the window is in its events and as the sender of its notifications.
constexpr const char* kWindowApplicationId = "com.corvane.brivel";
constexpr const char* kWindowApplicationName = "CorvBrivel";
constexpr const char* kWindowVersion = "10.26.0";

}  // namespace

std::unique_ptr<corv::QBAnalytics> makeAnalytics(runloop::RunLoop& mainLoop) {
  corv::CORVAnalytics::Environment environment;
  environment.settings =
      corv::CORVAnalyticsSettings::forSuiteProcess(kWindowApplicationId, kWindowApplicationName, kWindowVersion);
  environment.mainLoop = &mainLoop;
  // The opt-in is read from its files at every decision, so the window needs no
  // notification centre to follow the agent's changes.
  environment.notifications = nullptr;
  return std::make_unique<corv::QBAnalytics>(environment);
}

void record(corv::QBAnalytics* analytics, std::string_view description,
            const std::function<void(corv::QBAnalytics&)>& send) {
  paneLog("PrefsPane", 3, "analytics: %.*s", static_cast<int>(description.size()), description.data());
  if (analytics && send) send(*analytics);
}

void record(corv::QBAnalytics* analytics, std::string_view description, void (corv::QBAnalytics::*event)()) {
  record(analytics, description, [event](corv::QBAnalytics& to) { (to.*event)(); });
}

}  // namespace prefpane::WindowAnalytics
