#pragma once
// A gesture feature double: a gesture list with specs; divert and enable calls
// written to a journal.

#include <map>

#include "Mac/Daemon/gestures/GestureFeatureAccess.h"
#include "Mac/Daemon/gestures/tests/RecordingGestureDevice.h"

namespace gesturetest {

class FakeGestureFeature final : public GestureFeatureAccess {
 public:
  explicit FakeGestureFeature(Journal& journal) : journal_(journal) {}
  std::optional<Gesture> getGestureInfo(unsigned index) override {
    if (index >= gestures.size()) return std::nullopt;
    return gestures[index];
  }
  bool divert(unsigned index, bool divert) override {
    journal_.add("divert " + std::to_string(index) + (divert ? " on" : " off"));
    return !failDivert;
  }
  bool enable(unsigned index, bool enable, unsigned group) override {
    journal_.add("enable " + std::to_string(index) + (enable ? " on" : " off") + " group " + std::to_string(group));
    return true;
  }
  std::optional<std::vector<std::uint8_t>> getSpec(std::uint32_t specId) override {
    auto it = specs.find(specId);
    if (it == specs.end()) return std::nullopt;
    return it->second;
  }
  // Gesture 44 with a period spec, the thumbwheel with a resolution and a
  // period, 85, and the gesture buttons of controls 0x52 and 0xC3.
  std::vector<Gesture> gestures{{44, {{3, 1}}}, {46, {{4, 2}, {3, 3}}}, {85, {}}, {10082, {}}, {10195, {}}};
  std::map<std::uint32_t, std::vector<std::uint8_t>> specs;
  bool failDivert = false;

 private:
  Journal& journal_;
};

// Settings in which control 0x52 carries the gesture-button task (remapped, as its task
// type says) and its gesture 10082 is served by `buttonHandler`, the thumbwheel by
// `wheelHandler`.
inline plist::Dictionary gestureButtonSettings(int buttonHandler, int wheelHandler) {
  return plist::Dictionary{
      {"controlIDPreferences",
       plist::Value::dict(
           {{"0x52", plist::Value::dict({{"currentAssignment", 156},
                                         {"name", "Middle"},
                                         {"assignments", plist::Value::dict({{"0x9c", plist::Dictionary{}}})}})},
            {"0x2762", plist::Value::dict({{"currentAssignment", buttonHandler},
                                           {"sourceControlID", 0x52},
                                           {"gestureID", 10082}})},
            {"0xff01", plist::Value::dict({{"currentAssignment", wheelHandler}})}})}};
}

inline plist::Dictionary gestureButtonTaskTypes(const char* type = "remap") {
  return plist::Dictionary{
      {"buttonTaskAssignments", plist::Value::dict({{"0x9c", plist::Value::dict({{"type", type}})}})}};
}

}  // namespace gesturetest
