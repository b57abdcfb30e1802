/*
 * Reads direction switches from a settings dictionary, with one shared routine that the horizontal
 * and scroll variants call with their own key. The result is a definite boolean, whatever the
 * dictionary holds.
 */
#include "Mac/Daemon/gestures/GestureSettings.h"

#include "Mac/Daemon/gestures/GestureLog.h"

bool naturalSetting(const plist::Dictionary& settings, const char* key, const char* keyConstant, bool fallback,
                    const char* className) {
  const plist::Value* value = settings.get(key);
  std::optional<bool> natural;
  if (value) {
    // A real boolean wins; otherwise an integer counts, 0 as false and anything else, such as 2,
    // as true. A value of another type is treated like a missing key: it logs the error and gives
    // the fallback.
    natural = value->asBool();
    if (!natural && value->asInt64()) natural = *value->asInt64() != 0;
  }
  if (!natural) {
    gesturelog::line(gesturelog::LogLevel::Error, className, "[%s::setupDevice] configuration error for %s.",
                     className, keyConstant);
    natural = fallback;
  }
  gesturelog::line(gesturelog::LogLevel::Info, className, "[%s::setupDevice] Horizontal natural direction: %d",
                   className, *natural ? 1 : 0);
  return *natural;
}

bool horizontalNaturalSetting(const plist::Dictionary& settings, const char* className, bool fallback) {
  return naturalSetting(settings, "horizontalDirectionNatural", "kDaemonKeyHorizontalDirectionNatural", fallback,
                        className);
}

bool scrollNaturalSetting(const plist::Dictionary& settings, const char* className, bool fallback) {
  return naturalSetting(settings, "scrollDirectionNatural", "kDaemonKeyScrollDirectionNatural", fallback,
                        className);
}
