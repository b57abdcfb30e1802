// Arbitrary answers and notifications for the wheel, pointer, keyboard and analytics
// feature classes: each operation is answered from the input (see AnsweringDevice.h), then
// the rest of the input arrives as notifications and other programs' answers for every
// one of these features, with a subscriber on every event. A leftover piece is the function
// and software id byte and the payload (software id 0: a notification).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature2005ButtonSwapCancel.h"
#include "CrossPlatform/vurov/Source/Feature2110Pivex.h"
#include "CrossPlatform/vurov/Source/Feature2111PivexWithTunableTorque.h"
#include "CrossPlatform/vurov/Source/Feature2201AdjustableDPI.h"
#include "CrossPlatform/vurov/Source/Feature2205PointerMotionScaling.h"
#include "CrossPlatform/vurov/Source/Feature2250ActivityTracking.h"
#include "CrossPlatform/vurov/Source/Feature2251MouseWheelAnalytics.h"
#include "CrossPlatform/vurov/Source/Feature40A0FnInversion.h"
#include "CrossPlatform/vurov/Source/Feature40A2FnInversion.h"
#include "CrossPlatform/vurov/Source/Feature40A3FnInversion.h"
#include "CrossPlatform/vurov/Source/Feature4220LockKeyState.h"
#include "CrossPlatform/vurov/Source/Feature4530DualPlatform.h"
#include "CrossPlatform/vurov/Source/Feature4531MultiPlatform.h"
#include "fuzz/vurov_features/AnsweringDevice.h"

namespace {

using namespace vurov;
using namespace vurov::fuzzing;

// Subscribers of the events whose callbacks every subscriber must implement.
struct FLock : Listener<IIFeature40A3FnInversion::Report> {
  using Listener::Listener;
  void onFLockChange(short, bool, bool, int) override {}
};
struct Locks : Listener<IIFeature4220LockKeyState::Report> {
  using Listener::Listener;
  void onLockKeyChange(short) override {}
};
struct Platform : Listener<IIFeature4530DualPlatform::Report> {
  using Listener::Listener;
  void onPlatformChangeEvent(short) override {}
};
struct HostPlatform : Listener<IIFeature4531MultiPlatform::Report> {
  using Listener::Listener;
  void onPlatformChangeEvent(short, short, short) override {}
};

// The order of calls is part of the input format, since each request takes the next piece. Adding,
// removing or moving a call shifts the answers of all later ones, and saved inputs then exercise
// something else. Results are ignored, so a failed request does not end the sequence. Once the
// input runs out, requests still succeed, with empty answers.
void askEverything(const std::shared_ptr<IDevice>& owner) {
  bool flag = false, flag2 = false;
  Byte b = 0, b2 = 0, b3 = 0;
  uint32_t mode = 0;
  unsigned u[4] = {};
  int i[4] = {};
  short s[6] = {};
  uint16_t dpi = 0;
  std::vector<uint16_t> list;
  std::vector<Byte> bytes;

  auto swap = make<Feature2005ButtonSwapCancel>(0x2005, owner);
  swap->GetSwapMode(&flag);
  swap->SetSwapMode(true);

  for (int id : {0x2110, 0x2111}) {
    // Both ids are driven through their common interface. The feature index is the low four bits
    // of the id, as in make: 0 for 0x2110 and 1 for 0x2111.
    auto pivex = std::dynamic_pointer_cast<IFeature211XPivexBase>(
        Feature::create_feature(id, static_cast<Byte>(id & 0x0F), owner, FeatureProtocol::Vxr20));
    pivex->GetCapabilities(&flag, &b, &b2, &b3);
    pivex->GetRatchetControlMode(&mode, &b, &b2);
    // The mode 0x102 is wider than one byte; cut to a byte it would become 2.
    pivex->SetRatchetControlMode(0x102, 30, 50, &mode, &b, &b2);
  }

  auto resolution = make<Feature2201AdjustableDPI>(0x2201, owner);
  resolution->GetSensorCount(&u[0]);
  resolution->GetSensorDPIList(&list, &u[1], 0);
  resolution->GetSensorDPI(&dpi, 1);
  resolution->GetDefaultDPI(&dpi, 0);
  resolution->SetSensorDPI(800, 0, 2);
  resolution->SetSensorDPIwithClamping(1234, 0, 2);

  auto scaling = make<Feature2205PointerMotionScaling>(0x2205, owner);
  scaling->GetPointerScalingValue(&i[0]);
  // 0x12345 needs 17 bits, so a 16-bit field could hold only 0x2345 of it.
  scaling->SetPointerScalingValue(0x12345);

  auto tracking = make<Feature2250ActivityTracking>(0x2250, owner);
  tracking->getAnalysisMode(flag, &flag2);
  tracking->setAnalysisMode(true);
  tracking->getAnalysisData(i[0], i[1], i[2], i[3]);

  auto wheel = make<Feature2251MouseWheelAnalytics>(0x2251, owner);
  IIFeature2251MouseWheelAnalytics::Capability caps;
  wheel->GetCapabilities(caps);
  wheel->GetAnalyticsMode(flag);
  wheel->SetAnalyticsMode(false);
  wheel->GetRotationData(&u[0], &u[1], &u[2], &u[3]);
  wheel->GetWheelModeData(&u[0], &u[1], &u[2]);

  auto fn = make<Feature40A0FnInversion>(0x40A0, owner);
  fn->GetGlobalFnInversion(flag);
  fn->SetGlobalFnInversion(true);
  auto fnDefault = make<Feature40A2FnInversion>(0x40A2, owner);
  fnDefault->GetGlobalFnInversion(flag, flag2);
  fnDefault->SetGlobalFnInversion(false);
  auto fnHosts = make<Feature40A3FnInversion>(0x40A3, owner);
  // The pivex calls above received b as an output, so it is set again here; otherwise this
  // argument would depend on their answers.
  b = 0xFF;
  fnHosts->GetGlobalFnInversion(b, flag, flag2, &i[0]);
  fnHosts->SetGlobalFnInversion(0xFF, true);

  auto locks = make<Feature4220LockKeyState>(0x4220, owner);
  locks->GetLockState(&s[0]);

  auto dual = make<Feature4530DualPlatform>(0x4530, owner);
  dual->GetPlatform(&s[0]);
  dual->SetPlatform(0x102);
  auto multi = make<Feature4531MultiPlatform>(0x4531, owner);
  multi->GetFeatureInfos(&i[0], &s[0], &s[1], &s[2], &s[3], &s[4]);
  multi->GetPlatformDescriptor(1, bytes);
  multi->GetHostPlatform(0xFF, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5]);
  multi->setHostPlatform(0xFF, 3);
}

// Gives a typed view that shares ownership with the feature, or null if the object does not
// implement T.
template <class T>
std::shared_ptr<T> as(const std::shared_ptr<Feature>& feature) {
  return std::dynamic_pointer_cast<T>(feature);
}

// These are new feature objects, so state that the earlier ones learned from their answers is not
// carried over. The device still reads from the same input, so a feature that sends a request
// while handling a notification consumes the next piece.
void notifyEverything(const std::shared_ptr<IDevice>& owner, Input& input) {
  std::vector<std::shared_ptr<Feature>> features;
  // The subscriptions below pick features by position in this list, for example 5 for 0x2250 and 8
  // for 0x40A2. Add new ids at the end, or renumber them; a wrong position makes the cast yield
  // null.
  for (int id : {0x2005, 0x2110, 0x2111, 0x2201, 0x2205, 0x2250, 0x2251, 0x40A0, 0x40A2, 0x40A3, 0x4220, 0x4530,
                 0x4531}) {
    // All features can share index 5 because the notifications are handed to each object directly,
    // not routed by index.
    features.push_back(Feature::create_feature(id, 5, owner, FeatureProtocol::Vxr20));
  }
  // The listeners must be alive during the delivery below, as a subscription lasts only as long as
  // its listener. Being declared after features, they are also destroyed before that vector.
  // Features without a listener here still receive every piece.
  Listener<IIFeature2005ButtonSwapCancel::SettingChange> l1(as<IFeature2005ButtonSwapCancel>(features[0]));
  Listener<IIFeature2250ActivityTracking::Event> l2(as<IFeature2250ActivityTracking>(features[5]));
  Listener<IIFeature2251MouseWheelAnalytics::Event> l3(as<IFeature2251MouseWheelAnalytics>(features[6]));
  Listener<IIFeature40A2FnInversion::SettingChange> l4(as<IFeature40A2FnInversion>(features[8]));
  FLock l5(as<IFeature40A3FnInversion>(features[9]));
  Locks l6(as<IFeature4220LockKeyState>(features[10]));
  Platform l7(as<IFeature4530DualPlatform>(features[11]));
  HostPlatform l8(as<IFeature4531MultiPlatform>(features[12]));
  // A piece 10 02 calls processFeatureReport with function 1 and payload 02 on every feature; 1B
  // 02 calls processUnexpectedResponse with function 1 and software id 11.
  deliverNotifications(features, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Asking comes first and may use up the input, in which case nothing is delivered. Empty data
  // needs no check of its own, because Input then starts out exhausted.
  return answerFromInput(data, size, askEverything, notifyEverything);
}
