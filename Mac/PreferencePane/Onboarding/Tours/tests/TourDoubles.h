/*
 * Stands in for the agent, the presentation and the tutorial sheet that a tour talks to. The agent
 * answers from public fields and keeps the requests in lists for the test to compare. The
 * presentation and the sheet are handed over to the tour, so the test reaches them through a
 * shared Script: its current pointer names the live object, and its other fields set answers
 * before the object exists and keep records after it is gone. pluginRow builds the dictionaries
 * that fill the agent's rows.
 */
#pragma once
// Doubles of what a guided tour reaches: an agent with scripted plug-in rows, presence
// answers, developer mode and device settings that writes down what it was asked, and a
// presentation whose preload finds a package or not and whose page's commands and Escape
// the test sends.

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Mac/PreferencePane/Onboarding/Tours/TourAgent.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourPresentation.h"
#include "Mac/PreferencePane/Onboarding/Tours/TourTutorialSheet.h"

namespace onboarder::tours::testing {

// One object plays both the agent and its call interface, so daemonProxy can hand out itself. It
// must be owned by a shared_ptr, since shared_from_this throws on an object that is not.
class ScriptedTourAgent final : public TourAgent, public TourAgentCalls, public std::enable_shared_from_this<ScriptedTourAgent> {
 public:
  std::shared_ptr<TourAgentCalls> daemonProxy() override {
    // Counted before the check, so failed attempts are included.
    ++reaches;
    if (!reachable) return nullptr;
    return shared_from_this();
  }
  plist::Dictionary getDeviceSettingsUnitId(std::uint32_t, std::uint32_t) override { return settings; }
  void setDeviceSettingsUnitIdSettings(std::uint32_t modelId, std::uint32_t unitId,
                                       const plist::Dictionary& entries) override {
    writes.push_back({modelId, unitId, entries});
    // Merges key by key: a key missing from entries keeps its earlier value, and the next read
    // returns the merged settings for whatever unit is asked.
    for (const auto& [key, value] : entries) settings.set(key, value);
  }
  // The model is recorded but does not filter the rows. An index past the end gives no row, which
  // is how the catalogue learns where the list stops, and that request is recorded too.
  std::optional<plist::Dictionary> getPluginInfoAtIndexWithModelId(std::int32_t index, std::uint32_t modelId) override {
    rowRequests.push_back({index, modelId});
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return std::nullopt;
    return rows[static_cast<std::size_t>(index)];
  }
  std::int32_t isPluginInstalledForModelIdUnitIdMatchGUID(const std::string& guid, std::uint32_t, std::uint32_t,
                                                          bool match) override {
    presenceRequests.push_back(guid);
    matchFlags.push_back(match);
    auto it = presence.find(guid);
    // A GUID with no scripted answer counts as absent (1).
    return it == presence.end() ? 1 : it->second;
  }
  bool isDeveloperMode() override {
    ++developerModeRequests;
    return developerMode;
  }
  // Records the batch and answers nothing; results reach the tour when the test calls
  // installResult.
  void installPlugins(const plist::Array& requests) override { installs.push_back(requests); }

  struct Write {
    std::uint32_t modelId, unitId;
    plist::Dictionary settings;
  };
  bool reachable = true;
  bool developerMode = false;
  plist::Dictionary settings;
  std::vector<plist::Dictionary> rows;
  std::map<std::string, std::int32_t> presence;
  std::vector<Write> writes;
  std::vector<plist::Array> installs;
  std::vector<std::pair<std::int32_t, std::uint32_t>> rowRequests;
  std::vector<std::string> presenceRequests;
  std::vector<bool> matchFlags;
  int developerModeRequests = 0;
  int reaches = 0;
};

class FakePresentation final : public TourPresentation {
 public:
  struct Script {
    bool packageFound = true;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> preloads;  // model, extended
    std::function<void()> done;                                       // the last preload's
    FakePresentation* current = nullptr;
    int made = 0;
  };
  explicit FakePresentation(std::shared_ptr<Script> script) : script_(std::move(script)), view_(new QWidget) {
    script_->current = this;
    ++script_->made;
  }
  ~FakePresentation() override {
    // A newer presentation may have taken over the pointer already, and its entry must survive the
    // end of this one.
    if (script_->current == this) script_->current = nullptr;
    // The view may have been deleted along with the window it was moved to; the QPointer is null
    // then, and deleting null does nothing.
    delete view_.data();
  }
  bool preloadForDeviceExtendedIdFallBackToAnythingWithSameModelIdDone(std::uint32_t modelId, std::uint32_t extendedId,
                                                                       bool, std::function<void()> done) override {
    script_->preloads.push_back({modelId, extendedId});
    // With no package the callback is dropped; otherwise it is kept in the script and runs when
    // the test calls it.
    if (!script_->packageFound) return false;
    script_->done = std::move(done);
    return true;
  }
  bool completed() const override { return completed_; }
  QWidget* view() const override { return view_; }
  bool movePreloadedPresentationToParentWindow(QWidget* window) override {
    if (!window) return false;
    view_->setParent(window);
    view_->show();
    return true;
  }

  // The page's commands, as the host maps them.
  void send(const std::string& command) {
    if (command == "done") completed_ = true;
    // close gives 0, back gives 2 and the rest, done included, give 1.
    const std::int32_t hint = command == "close" ? 0 : command == "back" ? 2 : 1;
    if (TourPresentationDelegate* d = delegate()) d->closeOnboarderHint(hint);
  }
  // The page has said "done" and then another command (its completion stays).
  void markCompleted() { completed_ = true; }
  void escape() {
    if (TourPresentationDelegate* d = delegate()) d->closeOnboarder();
  }

 private:
  std::shared_ptr<Script> script_;
  QPointer<QWidget> view_;
  bool completed_ = false;
};

// A tutorial sheet that writes down what it was opened for; the test closes it.
class FakeTutorialSheet final : public TourTutorialSheet {
 public:
  struct Script {
    bool opens = true;
    std::vector<std::string> opened;  // "device 0x..." or "plugin GUID", with the tag
    FakeTutorialSheet* current = nullptr;
  };
  FakeTutorialSheet(std::shared_ptr<Script> script, TourTutorialSheetDelegate* delegate)
      : script_(std::move(script)), delegate_(delegate) {
    script_->current = this;
  }
  ~FakeTutorialSheet() override {
    if (script_->current == this) script_->current = nullptr;
  }
  bool completed() const override { return completed_; }
  bool openForDeviceInParentWindow(std::uint32_t modelId, std::uint32_t, QWidget* parent) override {
    char text[32];
    std::snprintf(text, sizeof text, "device 0x%X", modelId);
    // A null parent is spelt out in the record, so an expected text without it also checks that a
    // window was given.
    script_->opened.push_back(std::string(text) + " " + info().value_or("") + (parent ? "" : " no parent"));
    return script_->opens;
  }
  bool openForPluginInParentWindow(const std::string& guid, QWidget* parent) override {
    script_->opened.push_back("plugin " + guid + " " + info().value_or("") + (parent ? "" : " no parent"));
    return script_->opens;
  }
  void close() override { finish(false); }
  // The page ends, having said "done" or not.
  void finish(bool done) {
    // Set before the delegate is told, because it may read completed() during the call. The call
    // comes last, as the delegate may also let go of this sheet in it.
    completed_ = done;
    delegate_->simpleSheetWillCloseNavigationHint(*this, done ? 1 : 0);
  }

 private:
  std::shared_ptr<Script> script_;
  TourTutorialSheetDelegate* delegate_;
  bool completed_ = false;
};

// A plug-in row as the agent gives it.
inline plist::Dictionary pluginRow(const std::string& guid, const std::string& path, const std::string& name,
                                   bool whitelisted = true, std::optional<std::string> publisher = "Corvane") {
  plist::Dictionary row{{"pluginGUID", plist::Value(guid)},
                        {"path", plist::Value(path)},
                        {"name", plist::Value(name)},
                        {"iconPath", plist::Value("/nonexistent/gallery/" + name + ".icns")},
                        {"whitelisted", plist::Value(whitelisted)},
                        {"version", plist::Value("1.0.0")}};
  // With no publisher the key is left out altogether, instead of being set to an empty string.
  if (publisher) row.set("publisher", plist::Value(*publisher));
  return row;
}

}  // namespace onboarder::tours::testing
