#pragma once
// What a browser plug-in inside the agent does: when the dial is touched while its
// browser is in front with a Google Docs or Google Slides document, it finds out whether
// text or an image is selected (by copying the selection and reading the clipboard, whose
// content is put back afterwards) and tells the host as the current tool; dial turns then
// change the text or image size by shortcut, or switch tabs.
//
// Subclasses say which browser they serve, how its window tells a Google document and
// which clipboard type carries its custom data. Its shortcuts go through the injector it is
// made with (the agent's action injector). Everything runs on the main loop.

#include <cstdint>
#include <string>

#include "CrossPlatform/plugin_manager/src/PluginManager.h"
#include "Mac/Daemon/plugins/BrowserClipboardSelection.h"
#include "Mac/Daemon/plugins/BrowserPluginServices.h"

class ActionInjector;

namespace agent {

class BrowserPluginImplementation {
 public:
  // selectionDetected's values.
  using Selection = browser_clipboard_selection::Selection;
  static constexpr int kUnknown = Selection::kUnknown, kText = Selection::kText, kImage = Selection::kImage,
                       kNothing = Selection::kNothing, kDetecting = Selection::kDetecting;

  // `keys` must outlive the implementation.
  BrowserPluginImplementation(BrowserPluginServices services, ActionInjector& keys);
  virtual ~BrowserPluginImplementation();
  BrowserPluginImplementation(const BrowserPluginImplementation&) = delete;
  BrowserPluginImplementation& operator=(const BrowserPluginImplementation&) = delete;

  virtual std::string pluginGUIDString() const = 0;
  // Whether the front application is this plug-in's browser.
  virtual bool considerActiveAppWithBundleAndProcess(const FrontWindow& front);
  // Whether the browser's front window shows a Google Docs or Slides document.
  virtual bool considerSelection(const FrontWindow& front);
  // The clipboard type of the browser's custom data; empty for none.
  virtual std::string customClipboardTypeForBrowser() const { return {}; }

  void setEvents(PluginManager::INativePlugin::Events* events) { events_ = events; }
  void touchEventForModelIdUnitIdStartToolIdToolOption(std::uint32_t modelId, std::uint32_t unitId, bool start,
                                                       const std::string& toolId, const std::string& toolOption);
  void turnEventForModelIdUnitIdSlotRatchet(std::uint32_t modelId, std::uint32_t unitId, std::int32_t slot,
                                            std::int32_t ratchet);

  int selectionDetected() const { return selectionDetected_; }
  bool selectionDetectionInProgress() const { return selectionDetectionInProgress_; }

  // What the clipboard's content says was selected: kText, kImage or kNothing.
  static int textDetected(const clipboard::Contents& contents, const std::string& customType);

 protected:
  // Whether the browser's identifiers (window class, instance name, Desktop Entry id)
  // name a browser of this kind, ignoring case.
  bool frontIsBrowser(const FrontWindow& front, int browser) const;
  // The title test both Google document kinds share.
  static bool isGoogleDocumentTitle(const std::string& title);

 private:
  void checkActiveAppAndSelection();
  void checkSelection(const FrontWindow& front);
  void finishSelectionCheck();
  void checkPasteBoard();
  void toolChanged(const std::string& toolId);
  void changeTextSize(std::int32_t slot);
  void changeImageSize(std::int32_t slot);
  void switchTab(std::uint32_t modelId, std::uint32_t unitId, std::int32_t slot, std::int32_t ratchet);
  void tapKey(std::uint16_t key, std::uint64_t flags);

  BrowserPluginServices services_;
  ActionInjector& keys_;
  PluginManager::INativePlugin::Events* events_ = nullptr;
  std::shared_ptr<clipboard::Clipboard> pasteboard_;
  clipboard::Saved currentPasteboard_;
  int selectionDetected_ = kUnknown;
  bool selectionDetectionInProgress_ = false;
  runloop::TimePoint timeWhenLastSelectionWasChecked_{};
  bool checkedBefore_ = false;
  runloop::SourceRef pause_;
};

}  // namespace agent
