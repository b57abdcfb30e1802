#include "Mac/PreferencePane/Helpers/WindowAnalytics.h"

#include <utility>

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

corv::QBAnalytics* install(runloop::RunLoop& mainLoop) {
  static corv::QBAnalytics* const installed = [&mainLoop] {
    corv::CORVAnalytics::Environment environment;
    environment.settings =
        corv::CORVAnalyticsSettings::forSuiteProcess(kWindowApplicationId, kWindowApplicationName, kWindowVersion);
    environment.mainLoop = &mainLoop;
    // The opt-in is read from its files at every decision, so the window needs no
    // notification centre of the process's lifetime to follow the agent's changes.
    environment.notifications = nullptr;
    corv::CORVAnalytics::setSharedEnvironment(std::move(environment));
    // Made as the window's class before anything asks for the plain framework object.
    return corv::QBAnalytics::sharedAnalytics();
  }();
  return installed;
}

void record(corv::QBAnalytics* analytics, std::string_view description,
            const std::function<void(corv::QBAnalytics&)>& send) {
  paneLog("PrefsPane", 3, "analytics: %.*s", static_cast<int>(description.size()), description.data());
  if (analytics && send) send(*analytics);
}

void record(std::string_view description, const std::function<void(corv::QBAnalytics&)>& send) {
  record(corv::QBAnalytics::sharedAnalytics(), description, send);
}

void record(corv::QBAnalytics* analytics, std::string_view description, void (corv::QBAnalytics::*event)()) {
  record(analytics, description, [event](corv::QBAnalytics& analytics) { (analytics.*event)(); });
}

void record(std::string_view description, void (corv::QBAnalytics::*event)()) {
  record(corv::QBAnalytics::sharedAnalytics(), description, event);
}

}  // namespace prefpane::WindowAnalytics
