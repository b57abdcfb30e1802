// Arbitrary answers and notifications for the wheel, thumbwheel, dial and gesture feature
// classes: each operation is answered from the input (see AnsweringDevice.h); the gesture
// feature reads its descriptor pages, specs and bits from it and diverts its
// gestures, so that the notifications after it are decoded with widths from the input.
// The pieces left over are notifications and other programs' answers for every feature,
// each the function and software id byte and the payload (software id 0: a notification),
// with a subscriber on every event.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "CrossPlatform/vurov/Source/Feature2121HiResWheel.h"
#include "CrossPlatform/vurov/Source/Feature2130RatchetWheel.h"
#include "CrossPlatform/vurov/Source/Feature2150Thumbwheel.h"
#include "CrossPlatform/vurov/Source/Feature4600Vantor.h"
#include "CrossPlatform/vurov/Source/Feature6501Gestures.h"
#include "fuzz/vurov_features/AnsweringDevice.h"

namespace {

using namespace vurov;
using vurov::fuzzing::AnsweringDevice;
using vurov::fuzzing::Input;
using vurov::fuzzing::Listener;
using vurov::fuzzing::make;
using vurov::fuzzing::theDevice;

void askWheels(const std::shared_ptr<IDevice>& owner) {
  uint32_t u = 0;
  bool b = false;
  std::vector<Byte> bytes;
  auto hires = make<Feature2121HiResWheel>(0x2121, owner);
  hires->GetWheelCapability(&u, &b, &b, &b, &b, &b, &u, &u);
  hires->GetWheelMode(&b, &b, &b, &u, &u, &b);
  hires->SetWheelMode(true, true, true, 1, 2, true, &b, &b, &b, &u, &u, &b);
  hires->GetRatchetSwitchState(&b);
  hires->GetAnalyticsData(&bytes);

  short mode = 0;
  auto ratchet = make<Feature2130RatchetWheel>(0x2130, owner);
  ratchet->GetWheelMode(&mode);
  ratchet->SetWheelMode(1);

  uint16_t w = 0;
  IIFeature2150Thumbwheel::Direction direction{};
  IIFeature2150Thumbwheel::ReportingMode reporting{};
  auto thumb = make<Feature2150Thumbwheel>(0x2150, owner);
  thumb->GetThumbwheelInfo(&w, &w, &direction, &b, &b, &b, &b, &w);
  thumb->GetThumbwheelStatus(&reporting, &b, &b, &b);
  thumb->SetThumbwheelReporting(IIFeature2150Thumbwheel::Diverted, true);

  auto dial = make<Feature4600Vantor>(0x4600, owner);
  IIFeature4600Vantor::VantorInfo info;
  IIFeature4600Vantor::VantorMode vantorMode;
  dial->GetInfo(info);
  dial->GetMode(vantorMode);
  dial->SetMode(vantorMode);
}

// Reads the gesture table as far as the input lets it, then works on what it found.
void askGestures(IFeature6501Gestures& g, Input& input) {
  IIFeature6501Gestures::GestureInfo info;
  unsigned count = 0;
  while (count < 64 && !input.empty() && g.GetGestureInfo(count, &info)) ++count;
  unsigned raw = 0;
  g.GetRawDescriptor(count * 3, &raw);
  bool value = false;
  std::vector<Byte> bytes;
  const unsigned group = g.GroupOpen();
  for (unsigned gi = 0; gi <= count && !input.empty(); ++gi) {
    g.IsEnabled(gi, &value);
    g.Divert(gi, true);
    g.Enable(gi, gi & 1, group);
    g.Divert(gi, gi & 2, group);
    g.IsDiverted(gi, &value, group);
  }
  for (unsigned index = 0; index < 8 && !input.empty(); ++index) {
    g.GetSpec(index, &bytes);
    g.ParamDefault(index, &bytes, group);
    g.GetParam(index, &bytes);
    g.SetParam(index, bytes, group);
    g.SetParam(index, bytes);
  }
  g.GroupClose(group);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input(data, size);
  auto device = theDevice();
  device->input = &input;
  std::shared_ptr<IDevice> owner = device;
  askWheels(owner);
  auto gestures = make<Feature6501Gestures>(0x6501, owner);
  askGestures(*gestures, input);

  auto hires = make<Feature2121HiResWheel>(0x2121, owner);
  auto ratchet = make<Feature2130RatchetWheel>(0x2130, owner);
  // The thumbwheel's read-back after another program's change runs later on the thread
  // pool: its feature has no device, so that the read fails instead of taking input.
  auto thumb = make<Feature2150Thumbwheel>(0x2150, nullptr);
  auto dial = make<Feature4600Vantor>(0x4600, owner);
  Listener<IIFeature2121HiResWheel::Report> l1(hires);
  Listener<IIFeature2121HiResWheel::SettingChange> l2(hires);
  Listener<IIFeature2121HiResWheel::RatchetSwitch> l3(hires);
  Listener<IIFeature2130RatchetWheel::Report> l4(ratchet);
  Listener<IIFeature2150Thumbwheel::Event> l5(thumb);
  Listener<IIFeature4600Vantor::VantorEvent> l6(dial);
  Listener<IIFeature6501Gestures::GestureReport> l7(gestures);
  vurov::fuzzing::deliverNotifications({hires, ratchet, thumb, dial, gestures}, input);
  device->input = nullptr;
  return 0;
}
