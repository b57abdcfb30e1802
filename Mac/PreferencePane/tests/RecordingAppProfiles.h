#pragma once
// The application-specific settings popup as a recorder: the profile it reports, the
// answers of the delete confirmation and every profile the window asked it to select.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Mac/PreferencePane/AppSS/AppSSPopupController.h"
#include "Mac/PreferencePane/tests/KeylessResources.h"

namespace prefpane::testing {

// What the popup reports its usage to, made before the popup it is handed to.
struct RecordingAppProfilesAnalytics {
  WindowAppSSAnalytics usage{nullptr};  // recorded nowhere
};

class RecordingAppProfiles final : private RecordingAppProfilesAnalytics, public AppSSPopupController {
 public:
  RecordingAppProfiles() : AppSSPopupController(nullptr, keylessResources(), contextWith(usage)) {}
  std::optional<std::string> userFriendlyNameOfProfileCurrentlyBeingEdited() const override { return profile; }
  std::optional<plist::Dictionary> applicationProfileDictionaryForAnalytics() const override {
    return plist::Dictionary{{"app", profile.value_or("")}};
  }
  void applicationProfileRemovalWasConfirmed() override { answers.push_back("confirmed"); }
  void applicationProfileRemovalWasCanceled() override { answers.push_back("canceled"); }
  void selectProfile(const std::string& profilePath) override {
    selected.push_back(profilePath);
    if (onSelect) onSelect(profilePath);
  }
  std::optional<std::string> profile;
  std::vector<std::string> answers;
  std::vector<std::string> selected;
  std::function<void(const std::string&)> onSelect;

 private:
  static Context contextWith(AppSSAnalytics& analytics) {
    Context context;
    context.analytics = &analytics;
    return context;
  }
};

}  // namespace prefpane::testing
