// The gesture feature's settings of single gestures: enable and divert bits,
// specs and parameters, at once or recorded in a group until it is closed; and
// the event widths loaded when a gesture is first diverted.

#include "CrossPlatform/vurov/Source/Feature6501Gestures.h"

#include <algorithm>

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {

using namespace feature_frame;

namespace {

constexpr const char* kTag = "Feature6501Gestures";
// A spec or parameter index travels as one byte, and 0xFF ends a write's list.
constexpr unsigned kIndexLimit = 0xFF;
constexpr Byte kEndOfList = 0xFF;

constexpr uint32_t kSpecDviWidth = 1;
constexpr uint32_t kSpecFieldWidths = 2;
constexpr uint32_t kSpecPeriodUnit = 3;

#define SETTINGS_TRACE(function, ...)                                                                \
  do {                                                                                               \
    if (::vurov::runtime_log::enabled()) ::vurov::runtime_log::trace(kTag, 2, (function), __VA_ARGS__); \
  } while (0)

}  // namespace

struct Feature6501Gestures::BitField {
  bool GestureInfo::*capable;
  uint32_t GestureInfo::*position;
  int read, write;
  std::map<unsigned, bool> Group::*values;
  std::set<unsigned> Group::*dirty;
  bool divert;
  const char* readName;   // "IsEnabled"
  const char* valueName;  // "enabled_value"
  const char* writeName;  // "Enable"
  const char* argName;    // "int enable"
  const char* readSignature;
  const char* writeSignature;
};

struct Feature6501Gestures::ValueList {
  int function;
  Cached cached;
  bool params;  // the parameter list, else the specs
  std::map<unsigned, std::vector<Byte>> Group::*cache;
  const char* name;       // "GetSpec"
  const char* indexName;  // "spec_index"
  bool logRead;
  const char* signature;
};

namespace {

using Self = Feature6501Gestures;

const Self::BitField kEnable{&Self::GestureInfo::enableCapable,
                             &Self::GestureInfo::enableIndex,
                             Self::kReadEnable,
                             Self::kWriteEnable,
                             &Self::Group::enabledValues,
                             &Self::Group::enableDirty,
                             false,
                             "IsEnabled",
                             "enabled_value",
                             "Enable",
                             "int enable",
                             "virtual bool vurov::Feature6501Gestures::IsEnabled(unsigned int, bool*, unsigned int)",
                             "bool vurov::Feature6501Gestures::EnableNow(unsigned int, bool)"};
const Self::BitField kDivert{&Self::GestureInfo::divertCapable,
                             &Self::GestureInfo::divertIndex,
                             Self::kReadDivert,
                             Self::kWriteDivert,
                             &Self::Group::divertValues,
                             &Self::Group::divertDirty,
                             true,
                             "IsDiverted",
                             "diverted_value",
                             "Divert",
                             "int divert",
                             "virtual bool vurov::Feature6501Gestures::IsDiverted(unsigned int, bool*, unsigned int)",
                             "bool vurov::Feature6501Gestures::DivertNow(unsigned int, bool)"};

const Self::ValueList kSpecs{Self::kReadSpec, Cached::Yes, false, &Self::Group::specCache, "GetSpec", "spec_index", true,
                             "virtual bool vurov::Feature6501Gestures::GetSpec(unsigned int, std::vector<unsigned char>*, unsigned int)"};
const Self::ValueList kParamDefaults{
    Self::kReadParamDefault, Cached::Yes, true, &Self::Group::paramDefaultCache, "ParamDefault", "param_index", true,
    "virtual bool vurov::Feature6501Gestures::ParamDefault(unsigned int, std::vector<unsigned char>*, unsigned int)"};
const Self::ValueList kParams{
    Self::kReadParam, Cached::No, true, &Self::Group::paramValues, "GetParam", "param_index", false,
    "virtual bool vurov::Feature6501Gestures::GetParam(unsigned int, std::vector<unsigned char>*, unsigned int)"};

// The request naming one bit of a bit field; a write adds the new value at the same bit.
std::vector<Byte> bitRequest(uint32_t position) {
  return {static_cast<Byte>(position >> 3), 1, static_cast<Byte>(1u << (position & 7))};
}

}  // namespace

// ---- groups -------------------------------------------------------------------------------

bool Feature6501Gestures::validate_group(unsigned group) {
  std::lock_guard lock(groupsMutex_);
  if (group == 0 || groups.count(group) == 0) return fail(ErrorCode::InvalidGroupHandle);
  return true;
}

unsigned int Feature6501Gestures::GroupOpen() {
  std::lock_guard lock(groupsMutex_);
  groups.emplace(++groupCounter, Group{});
  return groupCounter;
}

bool Feature6501Gestures::forEach(unsigned group, const std::vector<int>& indexes,
                                  bool (Feature6501Gestures::*each)(unsigned, unsigned)) {
  if (!validate_group(group)) return false;
  for (int index : indexes) {
    if (!(this->*each)(static_cast<unsigned>(index), group)) return false;
  }
  return true;
}

bool Feature6501Gestures::cacheEnabled(unsigned gi, unsigned group) { return IsEnabled(gi, nullptr, group); }
bool Feature6501Gestures::cacheDiverted(unsigned gi, unsigned group) { return IsDiverted(gi, nullptr, group); }
bool Feature6501Gestures::cacheSpec(unsigned index, unsigned group) { return GetSpec(index, nullptr, group); }
bool Feature6501Gestures::cacheParamDefault(unsigned index, unsigned group) {
  return ParamDefault(index, nullptr, group);
}
bool Feature6501Gestures::cacheParam(unsigned index, unsigned group) { return GetParam(index, nullptr, group); }

bool Feature6501Gestures::GroupIsEnabled(unsigned int group, const std::vector<int>& gestureIndexes) {
  return forEach(group, gestureIndexes, &Feature6501Gestures::cacheEnabled);
}
bool Feature6501Gestures::GroupIsDiverted(unsigned int group, const std::vector<int>& gestureIndexes) {
  return forEach(group, gestureIndexes, &Feature6501Gestures::cacheDiverted);
}
bool Feature6501Gestures::GroupGetSpec(unsigned int group, const std::vector<int>& specIndexes) {
  return forEach(group, specIndexes, &Feature6501Gestures::cacheSpec);
}
bool Feature6501Gestures::GroupParamDefault(unsigned int group, const std::vector<int>& paramIndexes) {
  return forEach(group, paramIndexes, &Feature6501Gestures::cacheParamDefault);
}
bool Feature6501Gestures::GroupGetParam(unsigned int group, const std::vector<int>& paramIndexes) {
  return forEach(group, paramIndexes, &Feature6501Gestures::cacheParam);
}

bool Feature6501Gestures::GroupClose(unsigned int group) {
  if (!validate_group(group)) return false;
  // Each phase over a copy of its set; the set is emptied once the whole phase succeeded.
  auto phase = [&](std::set<unsigned> Group::*set, auto write) {
    std::set<unsigned> items;
    Group values;
    {
      std::lock_guard lock(groupsMutex_);
      auto found = groups.find(group);
      if (found == groups.end()) return fail(ErrorCode::InvalidGroupHandle);
      items = found->second.*set;
      values = found->second;
    }
    for (unsigned item : items) {
      if (!write(item, values)) return false;
    }
    std::lock_guard lock(groupsMutex_);
    auto found = groups.find(group);
    if (found != groups.end()) (found->second.*set).clear();
    return true;
  };
  if (!phase(&Group::enableDirty, [&](unsigned gi, Group& g) { return EnableNow(gi, g.enabledValues[gi]); }))
    return false;
  if (!phase(&Group::widthsToLoad, [&](unsigned gi, Group&) { return GetDivertFieldWidths(gi, 0); })) return false;
  if (!phase(&Group::divertDirty, [&](unsigned gi, Group& g) { return DivertNow(gi, g.divertValues[gi]); }))
    return false;
  if (!phase(&Group::paramDirty, [&](unsigned index, Group& g) { return SetParamNow(index, g.paramValues[index]); }))
    return false;
  std::lock_guard lock(groupsMutex_);
  groups.erase(group);
  return true;
}

// ---- enable and divert ----------------------------------------------------------------------

bool Feature6501Gestures::isSet(const BitField& field, unsigned gi, bool* value, unsigned group) {
  SETTINGS_TRACE(field.readSignature, "Feature6501Gestures::%s(%d)", field.readName, gi);
  GestureInfo record;
  if (!gesture(gi, record)) return false;
  if (!(record.*field.capable)) return fail(ErrorCode::NoCapability);
  if (group != 0 && !validate_group(group)) return false;
  if (field.divert && !GetDivertFieldWidths(gi, group)) return false;
  if (group != 0) {
    std::lock_guard lock(groupsMutex_);
    auto found = groups.find(group);
    if (found == groups.end()) return fail(ErrorCode::InvalidGroupHandle);
    const auto& values = found->second.*field.values;
    if (auto known = values.find(gi); known != values.end()) {
      SETTINGS_TRACE(field.readSignature, "Feature6501Gestures::%s(gesture_index=%d, %s=%d) cached", field.readName,
                     gi, field.valueName, known->second);
      if (value) *value = known->second;
      return true;
    }
  }
  const std::vector<Byte> params = bitRequest(record.*field.position);
  std::vector<Byte> answer;
  if (!request(*this, field.read, params, Cached::No, 1, answer)) return false;
  const bool set = (answer[0] & params[2]) != 0;
  if (value) *value = set;
  if (group != 0) {
    std::lock_guard lock(groupsMutex_);
    if (auto found = groups.find(group); found != groups.end()) (found->second.*field.values)[gi] = set;
  }
  SETTINGS_TRACE(field.readSignature, "Feature6501Gestures::%s(gesture_index=%d, %s=%d)", field.readName, gi,
                 field.valueName, set);
  return true;
}

bool Feature6501Gestures::setNow(const BitField& field, unsigned gi, bool value) {
  SETTINGS_TRACE(field.writeSignature, "Feature6501Gestures::%s(%d)", field.writeName, gi);
  GestureInfo record;
  if (!gesture(gi, record)) return false;
  if (!(record.*field.capable)) return fail(ErrorCode::NoCapability);
  if (!configured_for_write(*this, kTag, 2, field.writeSignature)) return false;
  if (field.divert && !GetDivertFieldWidths(gi, 0)) return false;
  std::vector<Byte> params = bitRequest(record.*field.position);
  params.push_back(value ? params[2] : 0);
  std::vector<Byte> answer;
  if (!sendFeatureCommand(field.write, params, answer, Cached::No)) return false;
  SETTINGS_TRACE(field.writeSignature, "Feature6501Gestures::%s(gesture_index=%d, %s=%d)", field.writeName, gi,
                 field.argName, value);
  return true;
}

bool Feature6501Gestures::IsEnabled(unsigned int gestureIndex, bool* enabled, unsigned int group) {
  return isSet(kEnable, gestureIndex, enabled, group);
}

bool Feature6501Gestures::IsDiverted(unsigned int gestureIndex, bool* diverted, unsigned int group) {
  return isSet(kDivert, gestureIndex, diverted, group);
}

bool Feature6501Gestures::EnableNow(unsigned gi, bool enable) { return setNow(kEnable, gi, enable); }

bool Feature6501Gestures::DivertNow(unsigned gi, bool divert) { return setNow(kDivert, gi, divert); }

bool Feature6501Gestures::Enable(unsigned int gestureIndex, bool enable, unsigned int group) {
  if (group == 0) return EnableNow(gestureIndex, enable);
  std::lock_guard lock(groupsMutex_);
  auto found = groups.find(group);
  if (found == groups.end()) return fail(ErrorCode::InvalidGroupHandle);
  found->second.enabledValues[gestureIndex] = enable;
  found->second.enableDirty.insert(gestureIndex);
  return true;
}

bool Feature6501Gestures::Divert(unsigned int gestureIndex, bool divert, unsigned int group) {
  if (group == 0) return DivertNow(gestureIndex, divert);
  if (!validate_group(group) || !GetDivertFieldWidths(gestureIndex, group)) return false;
  std::lock_guard lock(groupsMutex_);
  auto found = groups.find(group);
  if (found == groups.end()) return fail(ErrorCode::InvalidGroupHandle);
  found->second.divertValues[gestureIndex] = divert;
  found->second.divertDirty.insert(gestureIndex);
  return true;
}

bool Feature6501Gestures::GetDivertFieldWidths(unsigned gi, unsigned group) {
  if (group != 0) {
    std::lock_guard lock(groupsMutex_);
    auto found = groups.find(group);
    if (found == groups.end()) return fail(ErrorCode::InvalidGroupHandle);
    found->second.widthsToLoad.insert(gi);
    return true;
  }
  GestureInfo record;
  if (!gesture(gi, record)) return false;
  bool loadDviWidth = false;
  {
    std::lock_guard lock(tableMutex_);
    loadDviWidth = !dviWidthAttempted_;
    dviWidthAttempted_ = true;
  }
  if (loadDviWidth) {
    // Decoding starts once the attempt is over, with the width read or 0.
    uint32_t width = 0;
    bool read = true;
    for (const SpecInfo& spec : record.specs) {
      if (spec.specId != kSpecDviWidth) continue;
      std::vector<Byte> value;
      read = GetSpec(spec.specIndex, &value, 0);
      if (read) width = value.empty() ? 0 : value[0];
      break;
    }
    std::lock_guard lock(tableMutex_);
    dvi_width = width;
    dviWidthLoaded = true;
    if (!read) return false;
  }
  {
    std::lock_guard lock(tableMutex_);
    GestureInfo& stored = descriptor_.table()[gi];
    if (stored.widthsLoaded) return true;
    stored.widthsLoaded = true;
  }
  for (const SpecInfo& spec : record.specs) {
    if (spec.specId != kSpecPeriodUnit && spec.specId != kSpecFieldWidths) continue;
    std::vector<Byte> value;
    if (!GetSpec(spec.specIndex, &value, 0)) return false;
    std::lock_guard lock(tableMutex_);
    GestureInfo& stored = descriptor_.table()[gi];
    if (spec.specId == kSpecFieldWidths) {
      stored.fieldWidths = std::move(value);
    } else if (value.size() >= 2) {
      stored.periodUnitUs = be16(value, 0);
    }
  }
  return true;
}

// ---- specs and parameters ------------------------------------------------------------

bool Feature6501Gestures::readValue(const ValueList& list, unsigned index, std::vector<Byte>* value, unsigned group) {
  SETTINGS_TRACE(list.signature, "Feature6501Gestures::%s(%d)", list.name, index);
  size_t size = 0;
  {
    std::lock_guard lock(tableMutex_);
    const auto& sizes = list.params ? descriptor_.paramSizes() : descriptor_.specSizes();
    if (index >= sizes.size() || index >= kIndexLimit) return fail(ErrorCode::NoCapability);
    size = sizes[index];
  }
  if (group != 0) {
    if (!validate_group(group)) return false;
    std::lock_guard lock(groupsMutex_);
    auto found = groups.find(group);
    if (found == groups.end()) return fail(ErrorCode::InvalidGroupHandle);
    const auto& cache = found->second.*list.cache;
    if (auto known = cache.find(index); known != cache.end()) {
      SETTINGS_TRACE(list.signature, "Feature6501Gestures::%s(%s=%d, returned %d bytes) cached", list.name,
                     list.indexName, index, int(known->second.size()));
      if (value) *value = known->second;
      return true;
    }
  }
  std::vector<Byte> answer;
  if (!sendFeatureCommand(list.function, {low_byte(index), kEndOfList}, answer, list.cached)) return false;
  answer.resize(size, 0);
  if (group != 0) {
    std::lock_guard lock(groupsMutex_);
    if (auto found = groups.find(group); found != groups.end()) (found->second.*list.cache)[index] = answer;
  }
  if (list.logRead)
    SETTINGS_TRACE(list.signature, "Feature6501Gestures::%s(%s=%d, returned %d bytes)", list.name, list.indexName,
                   index, int(answer.size()));
  if (value) *value = std::move(answer);
  return true;
}

bool Feature6501Gestures::GetSpec(unsigned int specIndex, std::vector<Byte>* value, unsigned int group) {
  return readValue(kSpecs, specIndex, value, group);
}

bool Feature6501Gestures::ParamDefault(unsigned int paramIndex, std::vector<Byte>* value, unsigned int group) {
  return readValue(kParamDefaults, paramIndex, value, group);
}

bool Feature6501Gestures::GetParam(unsigned int paramIndex, std::vector<Byte>* value, unsigned int group) {
  return readValue(kParams, paramIndex, value, group);
}

bool Feature6501Gestures::SetParam(unsigned int paramIndex, const std::vector<Byte>& value, unsigned int group) {
  if (group == 0) return SetParamNow(paramIndex, value);
  std::lock_guard lock(groupsMutex_);
  auto found = groups.find(group);
  if (found == groups.end()) return fail(ErrorCode::InvalidGroupHandle);
  found->second.paramValues[paramIndex] = value;
  found->second.paramDirty.insert(paramIndex);
  return true;
}

bool Feature6501Gestures::SetParamNow(unsigned paramIndex, const std::vector<Byte>& value) {
  VUROV_TRACE(kTag, 2, "Feature6501Gestures::SetParam(%d)", paramIndex);
  {
    std::lock_guard lock(tableMutex_);
    const auto& sizes = descriptor_.paramSizes();
    if (paramIndex >= sizes.size() || paramIndex >= kIndexLimit) return fail(ErrorCode::NoCapability);
    if (value.size() != sizes[paramIndex]) return fail(ErrorCode::WrongSize);
  }
  if (!configured_for_write(*this, kTag, 2, __PRETTY_FUNCTION__)) return false;
  std::vector<Byte> params(value.size() + 2, kEndOfList);
  params[0] = low_byte(paramIndex);
  std::copy(value.begin(), value.end(), params.begin() + 1);
  std::vector<Byte> answer;
  return sendFeatureCommand(kWriteParam, params, answer, Cached::No);
}

}  // namespace vurov
