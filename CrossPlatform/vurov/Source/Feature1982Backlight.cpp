#include "CrossPlatform/vurov/Source/Feature1982Backlight.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature1982Backlight";
constexpr size_t kConfigBytes = 5;
constexpr size_t kInfoBytes = 4;
constexpr size_t kAnyNotificationBytes = 3;
constexpr int kInfoNotification = 0;

Byte bit(Byte value, int n) { return static_cast<Byte>((value >> n) & 1); }

}  // namespace

bool Feature1982Backlight::GetBacklightConfig(Configuration* config, SupportedOptions* supported,
                                              BacklightEffectList* effects) {
  std::vector<Byte> p;
  if (!request(*this, kGetBacklightConfig, {}, Cached::No, kConfigBytes, p)) return false;
  if (config) *config = {bit(p[0], 0), bit(p[1], 0), bit(p[1], 1), bit(p[1], 2)};
  if (supported) *supported = {bit(p[2], 0), bit(p[2], 1), bit(p[2], 2)};
  if (effects) {
    *effects = {bit(p[3], 0), bit(p[3], 1), bit(p[3], 2), bit(p[3], 3), bit(p[3], 4), bit(p[3], 5), bit(p[3], 6)};
  }
  return true;
}

bool Feature1982Backlight::SetBacklightConfig(const Configuration& config, BacklightEffect effect) {
  const Byte options = static_cast<Byte>(config.option0 | config.option1 << 1 | config.powerSave << 2);
  std::vector<Byte> p;
  return sendFeatureCommand(kSetBacklightConfig, {config.enable, options, effect}, p, Cached::No);
}

bool Feature1982Backlight::GetBacklightInfo(Byte* nbLevels, Byte* currentLevel, BacklightStatus* status,
                                            BacklightEffect* effect) {
  std::vector<Byte> p;
  if (!request(*this, kGetBacklightInfo, {}, Cached::No, kInfoBytes, p)) return false;
  Byte* outs[] = {nbLevels, currentLevel, status, effect};
  for (size_t i = 0; i < std::size(outs); ++i) {
    if (outs[i]) *outs[i] = p[i];
  }
  return true;
}

bool Feature1982Backlight::SetBacklightEffect(BacklightEffect effect) {
  std::vector<Byte> p;
  return sendFeatureCommand(kSetBacklightEffect, {effect}, p, Cached::No);
}

// A backlight notification from the device always has its bytes: the request engine
// zero-extends every report it reads to 16 payload bytes, so a notification in a short
// report reads with zeros past its third byte. The length checks guard direct callers.
void Feature1982Backlight::onFeatureReport(int function, const std::vector<Byte>& payload) {
  if (payload.size() < kAnyNotificationBytes) {
    fail(ErrorCode::CommandResponseTooShort);
    return;
  }
  if (function != kInfoNotification) {
    VUROV_TRACE(kTag, 0, "Received unsupported event_id = %d", function);
    return;
  }
  if (payload.size() < kInfoBytes) {
    fail(ErrorCode::CommandResponseTooShort);
    return;
  }
  const Byte levels = payload[0], current = payload[1], status = payload[2], effect = payload[3];
  Producer<Report>::produce(
      [levels, current, status, effect](Report* s) { s->onBacklightInfoEvent(levels, current, status, effect); },
      "Feature1982Backlight::Report::onBacklightInfoEvent");
}

VUROV_FEATURE_REGISTRATION(1982, IFeature1982Backlight, Feature1982Backlight)

}  // namespace vurov
