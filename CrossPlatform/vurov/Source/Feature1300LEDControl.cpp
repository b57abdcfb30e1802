#include "CrossPlatform/vurov/Source/Feature1300LEDControl.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"
#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {
namespace {

using namespace feature_frame;

constexpr const char* kTag = "Feature1300LEDControl";
constexpr size_t kInfoBytes = 6;
constexpr size_t kStateBytes = 2;
constexpr size_t kAdditionalStateBytes = 6;

constexpr const char* kTypeNames[] = {"Battery", "DPI", "Profile", "Logo", "Cosmetic"};
constexpr const char* kEffectNames[] = {"Off", "On", "Blink", "Traveling", "RampUp", "RampDown", "HeartBeat",
                                        "Breathing"};

void logLine(const std::string& line) { VUROV_TRACE(kTag, 3, "%s", line.c_str()); }

std::string line(const char* operation, const char* what) {
  return std::string("Feature1300LEDControl::") + operation + " " + what;
}

bool refuseIndex(const char* operation) {
  logLine(line(operation, "has invalid index"));
  return fail(ErrorCode::Vxr20InvalidArgument);
}

void put16(std::vector<Byte>& params, int value) {
  params.push_back(high_byte(static_cast<unsigned>(value) & 0xFFFF));
  params.push_back(low_byte(static_cast<unsigned>(value)));
}

// The nine parameter bytes of a state request.
std::vector<Byte> stateParams(int index, LEDState state, int param1, int param2, int param3) {
  std::vector<Byte> params{low_byte(static_cast<unsigned>(index))};
  for (int value : {static_cast<int>(state), param1, param2, param3}) put16(params, value);
  return params;
}

// Two state requests supersede each other when they are for the same LED.
bool sameLed(const std::vector<Byte>& queued, const std::vector<Byte>& added) {
  return !queued.empty() && !added.empty() && queued[0] == added[0];
}

}  // namespace

std::string IFeature1300LEDControl::LEDTypeToString(LEDType type) {
  const auto value = static_cast<uint32_t>(type);
  return value >= 1 && value <= std::size(kTypeNames) ? kTypeNames[value - 1] : "Unknown";
}

std::string IFeature1300LEDControl::LEDCapabilityToString(int bits) {
  std::string out;
  for (size_t bit = 0; bit < std::size(kEffectNames); ++bit) {
    if (bits & (1 << bit)) out += std::string(kEffectNames[bit]) + " ";
  }
  return out;
}

std::string IFeature1300LEDControl::LEDNvConfigToString(int config) {
  switch (config) {
    case AlwaysOff: return "AlwaysOff";
    case AlwaysOn: return "AlwaysOn";
    case OnThenOff: return "OnThenOff";
    default: return "None";
  }
}

std::string IFeature1300LEDControl::LEDStateToString(LEDCapability state) {
  for (size_t bit = 1; bit < std::size(kEffectNames); ++bit) {
    if (static_cast<uint32_t>(state) == (1u << bit)) return kEffectNames[bit];
  }
  return "Off";
}

bool Feature1300LEDControl::query(const char* operation, int function, std::vector<Byte> params, size_t minimum,
                                  std::vector<Byte>& payload) {
  payload.clear();
  if (!sendFeatureCommand(function, params, payload, Cached::No)) {
    logLine(line(operation, "failed"));
    return false;
  }
  if (payload.size() < minimum) {
    logLine(line(operation, "response too short"));
    return fail(ErrorCode::CommandResponseTooShort);
  }
  return true;
}

bool Feature1300LEDControl::GetLEDCount(int& count) {
  std::vector<Byte> p;
  if (!query("GetLEDCount", kGetLEDCount, {}, 1, p)) return false;
  count = p[0];
  return true;
}

bool Feature1300LEDControl::GetLEDInfo(int index, LEDInfo& info) {
  if (index < 0) return refuseIndex("GetLEDInfo");
  std::vector<Byte> p;
  if (!query("GetLEDInfo", kGetLEDInfo, {low_byte(static_cast<unsigned>(index))}, kInfoBytes, p)) return false;
  info.index = p[0];
  info.type = static_cast<LEDType>(p[1]);
  info.physicalLEDs = p[2];
  info.capabilities = be16(p, 3);
  info.nvCapabilities = p[5];
  VUROV_TRACE(kTag, 3, "LED[%d]: type=%s physicalLEDs=%d capabilities=( %s) nvCapabilities=%s", info.index,
              LEDTypeToString(info.type).c_str(), info.physicalLEDs,
              LEDCapabilityToString(static_cast<int>(info.capabilities)).c_str(),
              LEDNvConfigToString(static_cast<int>(info.nvCapabilities)).c_str());
  return true;
}

bool Feature1300LEDControl::HasSWControl(bool& on) {
  std::vector<Byte> p;
  if (!query("HasSWControl", kHasSWControl, {}, 1, p)) return false;
  on = p[0] != 0;
  return true;
}

bool Feature1300LEDControl::SetSWControl(bool on) {
  std::vector<Byte> p;
  return query("SetSWControl", kSetSWControl, {static_cast<Byte>(on ? 1 : 0)}, 0, p);
}

bool Feature1300LEDControl::GetLEDState(int index, LEDState& state) {
  if (index < 0) return refuseIndex("GetLEDState");
  std::vector<Byte> p;
  if (!query("GetLEDState", kGetLEDState, {low_byte(static_cast<unsigned>(index))}, kStateBytes, p)) return false;
  state = static_cast<LEDState>(p[1]);
  return true;
}

bool Feature1300LEDControl::GetLEDStateAdditionalInfo(int index, LEDState& state, int& info1, bool& hasInfo2,
                                                      int& info2) {
  if (index < 0) return refuseIndex("GetLEDState");
  std::vector<Byte> p;
  if (!query("GetLEDState", kGetLEDState, {low_byte(static_cast<unsigned>(index))}, kStateBytes, p)) return false;
  if (p.size() < kAdditionalStateBytes) p.resize(kAdditionalStateBytes, 0);
  state = static_cast<LEDState>(p[1]);
  info1 = p[3];
  hasInfo2 = p[4] == 1;
  info2 = hasInfo2 ? p[5] : 0;
  return true;
}

future<std::vector<Byte>> Feature1300LEDControl::sendState(int index, LEDState state, int param1, int param2,
                                                           int param3) {
  return send(kSetLEDState, stateParams(index, state, param1, param2, param3), Cached::No, sameLed, {}, 0,
              RequestOptions::None);
}

bool Feature1300LEDControl::SetLEDState(int index, LEDState state, int param1, int param2, int param3, bool noWait) {
  if (index < 0) return refuseIndex("SetLEDState");
  if (noWait) {
    sendState(index, state, param1, param2, param3);  // released unawaited: nobody hears its outcome
    return true;
  }
  std::vector<Byte> p;
  return sendFeatureCommand(kSetLEDState, stateParams(index, state, param1, param2, param3), p, Cached::No);
}

bool Feature1300LEDControl::GetNvConfig(int index, LEDNvConfig& config) {
  if (index < 0) return refuseIndex("GetNvConfig");
  std::vector<Byte> p;
  if (!query("GetNvConfig", kGetNvConfig, {low_byte(static_cast<unsigned>(index))}, kStateBytes, p)) return false;
  config = static_cast<LEDNvConfig>(p[1]);
  return true;
}

bool Feature1300LEDControl::SetNvConfig(int index, LEDNvConfig config) {
  if (index < 0) return refuseIndex("SetNvConfig");
  std::vector<Byte> p;
  return query("SetNvConfig", kSetNvConfig, {low_byte(static_cast<unsigned>(index)), low_byte(config)}, 0, p);
}

future<void> Feature1300LEDControl::SetLEDState_Async(int index, LEDState state, int param1, int param2, int param3) {
  if (index < 0) {
    refuseIndex("SetLEDState");
    return make_exceptional_future<void>(VurovExceptionVxr20InvalidArgument());
  }
  return sendState(index, state, param1, param2, param3)
      .on(immediate())
      .then([](future<std::vector<Byte>> answered) { answered.get(); },
            "decoding Feature1300LEDControl::SetLedStateAsync response");
}

VUROV_FEATURE_REGISTRATION(1300, IFeature1300LEDControl, Feature1300LEDControl)

}  // namespace vurov
