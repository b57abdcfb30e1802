#pragma once
// The settings-context methods of every More Settings page that edits device or global
// settings: the page names its contexts (product ids, 0xFFFF for the global settings) and
// builds and shows one dictionary per context; writing and reading are the same for all.
//
// Writing: each context's dictionary goes to the agent (unit id 0xFFFF for the global
// context, 0 for a device's), a page that asks for it has the device page on screen reload
// after a device context, and every write is reported to the account controller.
// Reading: each context is read from the agent and shown, whatever the agent returned.
// Without an agent, writing logs and sends nothing and reading changes nothing.

#include <cstdint>
#include <optional>
#include <vector>

#include "Mac/PreferencePane/MoreSettings/MoreSettingsServices.h"
#include "Platform/plist/Value.h"

namespace prefpane {

class MoreSettingsContextEditor {
 public:
  virtual ~MoreSettingsContextEditor() = default;

  virtual std::vector<std::uint32_t> moreSettingsContexts() const = 0;
  // The page's values for the context; nullopt when it has none for it.
  virtual std::optional<plist::Dictionary> moreSettingsDictionaryForContext(std::uint32_t context) = 0;
  // Shows the values; none, or a context the page does not edit, changes nothing.
  virtual void setAllPreferencesForContext(const std::optional<plist::Dictionary>& settings, std::uint32_t context) = 0;

  void sendMoreSettingsToDaemon();
  // Reads and shows every context; while a deferred write of the page is pending, the read
  // waits for it, so that the user's change is not shown over (and then written back)
  // with the values the agent held before it.
  void refreshMoreSettings();

 protected:
  explicit MoreSettingsContextEditor(MoreSettingsServices services) : services_(std::move(services)) {}
  // Whether the device page on screen reloads after a device context was written.
  virtual bool reloadsDevicePageAfterWrite() const { return false; }
  // A deferred write: noted when it is scheduled, sent by sendScheduledMoreSettings().
  void noteScheduledWrite() { ++pendingWrites_; }
  void sendScheduledMoreSettings();

  MoreSettingsServices services_;

 private:
  int pendingWrites_ = 0;
  bool refreshAfterWrites_ = false;
};

}  // namespace prefpane
