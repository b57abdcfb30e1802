#include "Mac/Daemon/plugins/BrowserPluginImplementation.h"

#include <strings.h>

#include <chrono>
#include <stdexcept>

#include "Mac/Daemon/Utils/AgentLog.h"
#include "Mac/Daemon/actions/ActionInjector.h"
#include "Mac/Common/OtherAdditions/PluginProfileLists.h"
#include "Mac/Daemon/plugins/BrowserClipboardSelection.h"
#include "Mac/Daemon/devices/LiveDeviceObjects.h"
#include "Mac/Daemon/devices/QBDravikDevice.h"
#include "Mac/Daemon/gestures/dial/QB4600FeatureImplementation.h"
#include "Mac/Daemon/plugins/GoogleDocumentTitles.h"
#include "Platform/input/KeyTables.h"

#define BROWSER_LOG(level, ...) ::agent::agentLog("Untagged", level, __VA_ARGS__)

namespace agent {

namespace {

using namespace std::chrono_literals;

constexpr std::uint16_t kKeyC = 8;
constexpr std::uint16_t kKeyComma = 43;
constexpr std::uint16_t kKeyPeriod = 47;
constexpr std::uint16_t kKeyJ = 38;
constexpr std::uint16_t kKeyK = 40;
// The shortcuts' Command is Control on this desktop, their Control is Alt.
constexpr std::uint64_t kCommand = input::kFlagControl;
constexpr std::uint64_t kControl = input::kFlagOption;

constexpr runloop::Duration kKeyPause = 50ms;
constexpr runloop::Duration kCopyDelay = 300ms;

constexpr std::uint32_t kSwitchTabsTask = 302;
constexpr int kPressAndRotateEvent = 4;
constexpr int kDialFeature = 0x4600;

const char* toolNameOf(int selection) {
  switch (selection) {
    case BrowserPluginImplementation::kText:
      return "text";
    case BrowserPluginImplementation::kImage:
      return "image";
    default:
      return "nothing";
  }
}

}  // namespace

BrowserPluginImplementation::BrowserPluginImplementation(BrowserPluginServices services, ActionInjector& keys)
    : services_(std::move(services)), keys_(keys) {
  if (!services_.secondsIdle) throw std::invalid_argument("a browser plug-in needs the user's idle time");
  if (!services_.devices) throw std::invalid_argument("a browser plug-in needs the device manager's live objects");
}

BrowserPluginImplementation::~BrowserPluginImplementation() {
  if (pause_) pause_->cancel();
  // A check cut short still gives the user's clipboard back.
  if (pasteboard_ && !currentPasteboard_.empty()) pasteboard_->restore(currentPasteboard_);
}

bool BrowserPluginImplementation::considerActiveAppWithBundleAndProcess(const FrontWindow&) { return false; }

bool BrowserPluginImplementation::considerSelection(const FrontWindow&) { return false; }

bool BrowserPluginImplementation::frontIsBrowser(const FrontWindow& front, int browser) const {
  std::optional<std::string> desktopId;
  if (services_.desktopIdOfProcess && front.pid > 0) desktopId = services_.desktopIdOfProcess(front.pid);
  for (const auto& row : plugin_profile_lists::browserIdentifiers()) {
    if (static_cast<int>(row.browser) != browser) continue;
    for (const std::string* name : {&front.windowClass, &front.instanceName})
      if (!name->empty() && strcasecmp(row.identifier, name->c_str()) == 0) return true;
    if (desktopId && strcasecmp(row.identifier, desktopId->c_str()) == 0) return true;
  }
  return false;
}

bool BrowserPluginImplementation::isGoogleDocumentTitle(const std::string& title) {
  const bool found =
      google_document_titles::isGoogleDocsTitle(title) || google_document_titles::isGoogleSlidesTitle(title);
  if (found)
    BROWSER_LOG(3, "-- We found one or more Google Docs or Slides window(s). We can examine the selection.");
  else
    BROWSER_LOG(3, "-- We did NOT find a Google Docs or Slides window.");
  return found;
}

void BrowserPluginImplementation::toolChanged(const std::string& toolId) {
  if (events_) events_->ToolChanged(GUID::FromString(pluginGUIDString()), toolId);
}

// ---- touches -----------------------------------------------------------------------

void BrowserPluginImplementation::touchEventForModelIdUnitIdStartToolIdToolOption(std::uint32_t, std::uint32_t,
                                                                                  bool start, const std::string&,
                                                                                  const std::string&) {
  if (!start) {
    selectionDetected_ = kUnknown;
    return;
  }
  toolChanged("");
  // A detection lasts until the clipboard is back; a touch meanwhile would save the
  // cleared clipboard as the user's.
  if (selectionDetectionInProgress_) {
    BROWSER_LOG(2, "Handling of touch start called recursively... skipping detection");
    return;
  }
  selectionDetected_ = kUnknown;
  selectionDetectionInProgress_ = true;
  checkActiveAppAndSelection();
  if (!pause_) selectionDetectionInProgress_ = false;
}

void BrowserPluginImplementation::checkActiveAppAndSelection() {
  if (selectionDetected_ == kDetecting) return;
  selectionDetected_ = kDetecting;
  const std::optional<FrontWindow> front = services_.titles ? services_.titles->frontWindow() : std::nullopt;
  if (!front || !considerActiveAppWithBundleAndProcess(*front)) {
    selectionDetected_ = kUnknown;
    return;
  }
  checkSelection(*front);
}

void BrowserPluginImplementation::checkSelection(const FrontWindow& front) {
  BROWSER_LOG(3, "Starting checking browser selection...");
  if (!considerSelection(front)) {
    selectionDetected_ = kNothing;
    toolChanged("nothing");
    return;
  }
  pasteboard_ = services_.clipboard ? services_.clipboard() : nullptr;
  if (!pasteboard_ || !services_.loop) {
    BROWSER_LOG(1, "-- no clipboard to check the selection with");
    pasteboard_.reset();
    selectionDetected_ = kNothing;
    toolChanged("nothing");
    return;
  }
  currentPasteboard_ = pasteboard_->save();
  pasteboard_->setText("");
  keys_.postKeyboardEvent(kKeyC, kCommand, true);
  pause_ = services_.loop->addTimer(kKeyPause, [this] {
    keys_.postKeyboardEvent(kKeyC, kCommand, false);
    pause_ = services_.loop->addTimer(kKeyPause + kCopyDelay, [this] { finishSelectionCheck(); });
  });
}

void BrowserPluginImplementation::finishSelectionCheck() {
  pause_.reset();
  BROWSER_LOG(3, "-- Checking the pasteboard now.");
  checkPasteBoard();
  BROWSER_LOG(3, "-- Restoring the pasteboard.");
  pasteboard_->restore(currentPasteboard_);
  currentPasteboard_ = {};
  pasteboard_.reset();
  BROWSER_LOG(3, "...done checking browser selection.");
  selectionDetectionInProgress_ = false;
}

void BrowserPluginImplementation::checkPasteBoard() {
  BROWSER_LOG(3, "We have been idle for %ld seconds", static_cast<long>(services_.secondsIdle()));
  const runloop::TimePoint now = services_.loop->now();
  if (checkedBefore_)
    BROWSER_LOG(3, "We have checked the pasteboard %f seconds ago",
                std::chrono::duration<double>(now - timeWhenLastSelectionWasChecked_).count());
  timeWhenLastSelectionWasChecked_ = now;
  checkedBefore_ = true;
  const clipboard::Contents contents = pasteboard_->save().contents;
  selectionDetected_ = contents.empty() ? kNothing : textDetected(contents, customClipboardTypeForBrowser());
  toolChanged(toolNameOf(selectionDetected_));
}

int BrowserPluginImplementation::textDetected(const clipboard::Contents& contents,
                                              const std::string& customType) {
  return browser_clipboard_selection::textDetected(contents, customType);
}

// ---- turns -------------------------------------------------------------------------

void BrowserPluginImplementation::turnEventForModelIdUnitIdSlotRatchet(std::uint32_t modelId, std::uint32_t unitId,
                                                                       std::int32_t slot, std::int32_t ratchet) {
  switch (selectionDetected_) {
    case kNothing:
      switchTab(modelId, unitId, slot, ratchet);
      break;
    case kImage:
      changeImageSize(slot);
      break;
    case kText:
      changeTextSize(slot);
      break;
    default:
      break;
  }
}

void BrowserPluginImplementation::tapKey(std::uint16_t key, std::uint64_t flags) {
  keys_.postKeyboardEvent(key, flags, true);
  keys_.postKeyboardEvent(key, flags, false);
}

void BrowserPluginImplementation::changeTextSize(std::int32_t slot) {
  if (slot == 0) return;
  tapKey(slot < 0 ? kKeyComma : kKeyPeriod, kCommand | input::kFlagShift);
}

void BrowserPluginImplementation::changeImageSize(std::int32_t slot) {
  if (slot == 0) return;
  tapKey(slot < 0 ? kKeyJ : kKeyK, kCommand | kControl);
}

void BrowserPluginImplementation::switchTab(std::uint32_t modelId, std::uint32_t unitId, std::int32_t slot,
                                            std::int32_t ratchet) {
  if (ratchet == 0) return;
  const auto device = QBDravikDevice::dravikDeviceFromModelIdUnitId(modelId, unitId, *services_.devices);
  auto* dial = device ? dynamic_cast<QB4600FeatureImplementation*>(
                            device->getFeatureImplementationForFeatureID(kDialFeature))
                      : nullptr;
  if (!dial) {
    BROWSER_LOG(0, "Could not find QBDravikDevice object for modelId: 0x%08x unitId: 0x%08x", modelId, unitId);
    return;
  }
  dial->ExecuteTaskForTaskIdVantorEventGestureStateSlotRatchet(kSwitchTabsTask, kPressAndRotateEvent, 1, slot,
                                                               ratchet);
  dial->ExecuteTaskForTaskIdVantorEventGestureStateSlotRatchet(kSwitchTabsTask, kPressAndRotateEvent, 2, 0, 0);
  dial->ExecuteTaskForTaskIdVantorEventGestureStateSlotRatchet(kSwitchTabsTask, kPressAndRotateEvent, 3, 0, 0);
}

}  // namespace agent
