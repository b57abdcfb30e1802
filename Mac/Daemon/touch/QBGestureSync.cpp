#include "Mac/Daemon/touch/QBGestureSync.h"

#include "Mac/Common/OtherAdditions/Trace.h"
#include "Platform/input/DesktopCommands.h"

namespace touch {
namespace {

constexpr const char* kTag = "QBGestureSync";

// The preference keys and the desktop command of each action index.
struct DockAction {
  const char* key;
  const char* name;
  input::DesktopCommand command;
};
constexpr DockAction kDockActions[] = {
    {"showMissionControlGestureEnabled", "MissionControl", input::DesktopCommand::MissionControl},
    {"showAppExposeGestureEnabled", "AppExpose", input::DesktopCommand::AppExpose},
    {"showDesktopGestureEnabled", "ShowDesktop", input::DesktopCommand::ShowDesktop},
    {"showLaunchpadGestureEnabled", "Launchpad", input::DesktopCommand::Launchpad},
};

RecordedGesturePreferences& recordedPreferences() {
  static RecordedGesturePreferences preferences;
  return preferences;
}

const char* truth(bool value) { return value ? "TRUE" : "FALSE"; }

}  // namespace

QBGestureSync::QBGestureSync(input::DesktopCommands& desktop)
    : desktop_(desktop), preferences_(&recordedPreferences()) {}

const std::vector<std::string>& QBGestureSync::keys() {
  static const std::vector<std::string> mKeys = [] {
    std::vector<std::string> k;
    for (const auto& action : kDockActions) k.emplace_back(action.key);
    return k;
  }();
  return mKeys;
}

void QBGestureSync::setPreferences(GesturePreferences* preferences) {
  std::lock_guard lock(mutex_);
  preferences_ = preferences ? preferences : &recordedPreferences();
}

bool& QBGestureSync::localValue(int index) {
  switch (index) {
    case 0: return mbLocalGestureMissionControl_;
    case 1: return mbLocalGestureAppExpose_;
    case 2: return mbLocalGestureShowDesktop_;
    default: return mbLocalGestureLaunchpad_;
  }
}

void QBGestureSync::setEnable(bool enable) {
  std::lock_guard lock(mutex_);
  if (!enable && mEnable_) {
    if (mState_ == StateModified) restoreModified();
    mLocalCopy_.reset();
  }
  mEnable_ = enable;
}

bool QBGestureSync::isEnabled() {
  std::lock_guard lock(mutex_);
  return mEnable_;
}

QBGestureSync::State QBGestureSync::state() {
  std::lock_guard lock(mutex_);
  return mState_;
}

std::optional<std::map<std::string, bool>> QBGestureSync::localCopy() {
  std::lock_guard lock(mutex_);
  return mLocalCopy_;
}

bool QBGestureSync::loadGlobalSettings() {
  const auto values = preferences_->copy(keys());
  if (!values) {
    corv::trace(kTag, 3, "[_loadGlobalSettings] ERROR, requests failed");
    return false;
  }
  mLocalCopy_ = std::map<std::string, bool>{};
  for (int i = 0; i < 4; ++i) {
    const auto found = values->find(kDockActions[i].key);
    if (found == values->end()) {
      corv::trace(kTag, 3, "[_loadGlobalSettings] ERROR, miss %s", kDockActions[i].key);
      return false;
    }
    corv::trace(kTag, 3, "[Update:StateIdle] '%s' : %s", kDockActions[i].key, truth(found->second));
    (*mLocalCopy_)[kDockActions[i].key] = found->second;
  }
  for (int i = 0; i < 4; ++i) localValue(i) = (*mLocalCopy_)[kDockActions[i].key];
  return true;
}

void QBGestureSync::Update() {
  std::lock_guard lock(mutex_);
  if (!mEnable_) {
    corv::trace(kTag, 3, "[Update:%d] WARN, disabled", mState_);
    return;
  }
  if (mState_ != StateIdle) {
    corv::trace(kTag, 3, "[Update:%d] ERROR, invalid state", mState_);
    return;
  }
  if (!loadGlobalSettings()) return;
  mState_ = StateSynchronized;
  mCount_ = 0;
  corv::trace(kTag, 3, "[Update:StateIdle] new state - StateSynchronized");
}

bool QBGestureSync::ModifyCombinedValue1Value2(int pair, bool value1, bool value2) {
  std::lock_guard lock(mutex_);
  if (pair != kPairMissionControlAppExpose && pair != kPairShowDesktopLaunchpad) {
    corv::trace(kTag, 3, "[ModifyCombined] ERROR, invalid key");
    return false;
  }
  if (!mEnable_) {
    corv::trace(kTag, 3, "[ModifyCombined:%d] WARN, disabled", mState_);
    return false;
  }
  const int first = pair == kPairMissionControlAppExpose ? 0 : 2;
  localValue(first) = value1;
  localValue(first + 1) = value2;
  switch (mState_) {
    case StateSynchronized: {
      if (!mLocalCopy_) {
        mState_ = StateIdle;
        mCount_ = 0;
        corv::trace(kTag, 3, "[Modify:StateSynchronized] no dock local copy is available");
        corv::trace(kTag, 3, "[Modify:StateSynchronized] new state - StateIdle");
        return false;
      }
      std::map<std::string, bool> changes;
      for (int i = first; i < first + 2; ++i) {
        const char* key = kDockActions[i].key;
        if ((*mLocalCopy_)[key] != localValue(i)) {
          corv::trace(kTag, 3, "[Modify:StateSynchronized] add '%s' with value %s", key, truth(localValue(i)));
          changes[key] = localValue(i);
        }
      }
      if (!changes.empty()) {
        preferences_->set(changes);
        corv::trace(kTag, 3, "[Modify:StateSynchronized] Dock is set");
      }
      mState_ = StateModified;
      ++mCount_;
      corv::trace(kTag, 3, "[Modify:StateSynchronized] new state - StateModified");
      return true;
    }
    case StateIdle:
      corv::trace(kTag, 3, "[ModifyCombined:StateIdle] ignore");
      return false;
    case StateModified:
      corv::trace(kTag, 3, "[ModifyCombined:StateModified] ignore");
      return false;
  }
  return false;
}

void QBGestureSync::restoreModified() {
  if (mLocalCopy_) {
    bool any = false;
    for (int i = 0; i < 4; ++i) {
      if ((*mLocalCopy_)[kDockActions[i].key] != localValue(i)) {
        corv::trace(kTag, 3, "[Restore:StateModified] add %s", kDockActions[i].name);
        any = true;
      }
    }
    // The newest systems keep the values the gesture set.
    if (any) corv::trace(kTag, 3, "[Restore:StateModified] Leaving Dock settings as is (for Sierra+)");
  }
  mLocalCopy_.reset();
  mState_ = StateIdle;
  mCount_ = 0;
  corv::trace(kTag, 3, "[Restore:StateModified] new state - StateIdle");
}

void QBGestureSync::Restore() {
  std::lock_guard lock(mutex_);
  if (!mEnable_) {
    corv::trace(kTag, 3, "[Restore:%d] WARN, disabled", mState_);
    return;
  }
  switch (mState_) {
    case StateSynchronized:
      mLocalCopy_.reset();
      mState_ = StateIdle;
      corv::trace(kTag, 3, "[Restore:StateSynchronized] new state - StateIdle");
      break;
    case StateModified:
      restoreModified();
      break;
    case StateIdle:
      corv::trace(kTag, 3, "[Restore:StateIdle] ignore");
      break;
  }
}

bool QBGestureSync::ExecuteOnTapActions(int index) {
  if (index < 0 || index > 3) return false;
  std::lock_guard lock(mutex_);
  if (!mEnable_) return false;
  const input::DesktopCommand command = kDockActions[index].command;
  if (!desktop_.handles(command)) return false;
  desktop_.perform(command);
  return true;
}

}  // namespace touch
