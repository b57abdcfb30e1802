/*
 * Strips from two settings records what must not decide whether they differ. The cross-computer
 * flag is worked out from both records before either is edited, and each is then edited in place
 * with that same flag. The host check is made for each record by itself, so one can lose its
 * per-unit settings while the other keeps them, and the two then compare as different.
 */
#include "Mac/Daemon/backup/QBSSONormalizeSettings.h"

namespace corv::sso {
namespace {

constexpr const char* kUnitIdSettings = "unitIdSettings";
constexpr const char* kTravexSettings = "travexSettings";

bool hasCrossComputerUnits(const plist::Dictionary& settings) {
  const plist::Dictionary* units = settings.getDict(kUnitIdSettings);
  if (units == nullptr) return false;
  for (const auto& [unit, entry] : *units) {
    // One unit with this dictionary is enough, whatever its host is.
    if (entry.asDict() && entry.asDict()->getDict(kTravexSettings)) return true;
  }
  return false;
}

// Every unit has a cross-computer current host of 0 or more.
bool everyUnitHasAHost(const plist::Dictionary& settings) {
  const plist::Dictionary* units = settings.getDict(kUnitIdSettings);
  if (units == nullptr) return true;
  for (const auto& [unit, entry] : *units) {
    const plist::Dictionary* unitSettings = entry.asDict();
    const plist::Dictionary* travex = unitSettings ? unitSettings->getDict(kTravexSettings) : nullptr;
    const plist::Value* host = travex ? travex->get("current_host") : nullptr;
    const auto value = host ? host->asInt64() : std::nullopt;
    // One unit without a readable host fails the whole record: hosts 0 and 2 pass, 0 and -1 do
    // not.
    if (!value || *value < 0) return false;
  }
  return true;
}

void normalize(plist::Dictionary& settings, bool crossComputer) {
  if (!crossComputer || !everyUnitHasAHost(settings)) settings.remove(kUnitIdSettings);
  // Removes top-level keys only; the dictionary of the name kTravexSettings inside each unit
  // stays.
  for (const char* key : kNormalizedAwayKeys) settings.remove(key);
  plist::Value* units = settings.get(kUnitIdSettings);
  if (units == nullptr || units->asDict() == nullptr) return;
  for (auto& [unit, entry] : *units->asDict()) {
    plist::Dictionary* unitSettings = entry.asDict();
    plist::Value* travex = unitSettings ? unitSettings->get(kTravexSettings) : nullptr;
    if (travex == nullptr || travex->asDict() == nullptr) continue;
    travex->asDict()->remove("created");
    travex->asDict()->remove("updated");
    if (plist::Value* global = travex->asDict()->get("global_settings"); global && global->asDict())
      global->asDict()->remove("global_revision");
  }
}

}  // namespace

bool QBSSONormalizeSettingsPair(plist::Dictionary* a, plist::Dictionary* b) {
  if (a == nullptr || b == nullptr) return false;
  const bool crossComputer = hasCrossComputerUnits(*a) || hasCrossComputerUnits(*b);
  normalize(*a, crossComputer);
  normalize(*b, crossComputer);
  return true;
}

}  // namespace corv::sso
