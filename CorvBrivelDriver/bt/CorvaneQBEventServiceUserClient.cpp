#include "CorvBrivelDriver/bt/CorvaneQBEventServiceUserClient.h"

#include "CorvBrivelDriver/bt/CorvaneQBBTHIDDriver__Common.h"
#include "CorvBrivelDriver/bt/CorvaneQBEventService.h"
#include "CorvBrivelDriver/layouts/FeatureStruct.h"

namespace corvdrv {

namespace {

using Args = ExternalMethodArguments;
using Client = CorvaneQBEventServiceUserClient;
using Service = CorvaneQBEventService;

uint32_t u32(const Args& a, size_t i) { return static_cast<uint32_t>(a.scalarInput[i]); }
int32_t s32(const Args& a, size_t i) { return static_cast<int32_t>(a.scalarInput[i]); }
bool flag(const Args& a, size_t i) { return a.scalarInput[i] != 0; }

IOReturn getVersion(Client&, Service*, Args& a) {
  a.scalarOutput = {Client::kInterfaceVersion};
  return kIOReturnSuccess;
}

IOReturn openService(Client& c, Service* s, Args& a) {
  if (!s) return kIOReturnNotAttached;
  if (s->isOpen(&c)) return kIOReturnSuccess;
  return s->open(&c, u32(a, 0)) ? kIOReturnSuccess : kIOReturnExclusiveAccess;
}

IOReturn closeService(Client& c, Service* s, Args&) {
  if (!s) return kIOReturnNotAttached;
  s->close(&c);
  return kIOReturnSuccess;
}

// The remaining entries need a service and answer success once they have called it.
template <void (*Call)(Service&, Args&)>
IOReturn withService(Client&, Service* s, Args& a) {
  if (!s) return kIOReturnNoDevice;
  Call(*s, a);
  return kIOReturnSuccess;
}

void query(Service& s, Args& a) { s.queryVextor20Feature(static_cast<uint16_t>(a.scalarInput[0])); }
void sendFeature(Service& s, Args& a) {
  const LLVextor20FeatureStruct feature = featureStructFrom(a.structureInput);
  s.sendVextor20Feature(&feature);
}
void pointerResolution(Service& s, Args& a) { s.setPointerResolution(s32(a, 0)); }
void pointerAcceleration(Service& s, Args& a) { s.setPointerAcceleration(s32(a, 0)); }
void wheelResolution(Service& s, Args& a) { s.setScrollResolution(s32(a, 0)); }
void mouseButton(Service& s, Args& a) { s.postMouseButton(s32(a, 0), flag(a, 1), s.now()); }
void mouseButtonLock(Service& s, Args& a) { s.postMouseButtonLock(s32(a, 0), flag(a, 1), s.now()); }
void mouseWheel(Service& s, Args& a) {
  s.postMouseWheel(s32(a, 0), s32(a, 1), flag(a, 2), u32(a, 3), s.now());
}
void requestStates(Service& s, Args& a) { s.requestStates(flag(a, 0)); }
void touchMode(Service& s, Args& a) { s.setTouchMode(s32(a, 0)); }
void disableButtons(Service& s, Args& a) { s.disableMouseButtons(u32(a, 0), u32(a, 1)); }
void disableWheel(Service& s, Args& a) { s.disableMouseWheel(flag(a, 0)); }
void swapButton(Service& s, Args& a) { s.swapPrimaryMouseButton(flag(a, 0)); }
void invertWheel(Service& s, Args& a) { s.invertMouseWheel(flag(a, 0)); }
void getEvent(Service& s, Args& a) { s.getEvent(a.completion); }
void speedMultiplier(Service& s, Args& a) { s.setPointerSpeedMultiplier(s32(a, 0)); }

}  // namespace

const std::array<Client::Selector, Client::kSelectorCount>& Client::selectorTable() {
  static const std::array<Selector, kSelectorCount> table = {{
      {"getVersion", 0, 0, 1, false, getVersion},
      {"open", 1, 0, 0, false, openService},
      {"close", 0, 0, 0, false, closeService},
      {"clearElements", 0, 0, 1, false, nullptr},
      {"hasReportID", 1, 0, 1, false, nullptr},
      {"queryVextor20Feature", 1, 0, 0, false, withService<query>},
      {"sendVextor20Feature", 0, kFeatureStructSize, 0, false, withService<sendFeature>},
      {"setPointerResolution", 1, 0, 0, false, withService<pointerResolution>},
      {"setPointerAxis", 2, 0, 0, false, nullptr},
      {"setPointerAcceleration", 1, 0, 0, false, withService<pointerAcceleration>},
      {"setWheelResolution", 1, 0, 0, false, withService<wheelResolution>},
      {"setTiltResolution", 1, 0, 0, false, nullptr},
      {"setExchangeCommandAndOption", 1, 0, 0, false, nullptr},
      {"postHIDEvent", 0, 40, 0, false, nullptr},
      {"postHIDPointerEvent", 0, 24, 0, false, nullptr},
      {"postMouseButton", 2, 0, 0, false, withService<mouseButton>},
      {"postMouseButtonDouble", 2, 0, 0, false, nullptr},
      {"postMouseButtonTriple", 2, 0, 0, false, nullptr},
      {"postMouseButtonLock", 2, 0, 0, false, withService<mouseButtonLock>},
      {"postMouseWheel", 4, 0, 0, false, withService<mouseWheel>},
      {"postMouseTiltWheel", 2, 0, 0, false, nullptr},
      {"postKeyboardKey", 3, 0, 0, false, nullptr},
      {"postKeyboardKeyCode", 2, 0, 0, false, nullptr},
      {"setLEDs", 3, 0, 0, false, nullptr},
      {"setSensorResolution", 3, 0, 0, false, nullptr},
      {"requestStates", 1, 0, 0, false, withService<requestStates>},
      {"setTouchMode", 1, 0, 0, false, withService<touchMode>},
      {"disableMouseButtons", 2, 0, 0, false, withService<disableButtons>},
      {"disableMouseWheel", 1, 0, 0, false, withService<disableWheel>},
      {"swapPrimaryMouseButton", 1, 0, 0, false, withService<swapButton>},
      {"invertMouseWheel", 1, 0, 0, false, withService<invertWheel>},
      {"getEvent", 0, 0, 7, true, withService<getEvent>},
      {"setPointerSpeedMultiplier", 1, 0, 0, false, withService<speedMultiplier>},
  }};
  return table;
}

CorvaneQBEventServiceUserClient::~CorvaneQBEventServiceUserClient() { Stop(); }

IOReturn CorvaneQBEventServiceUserClient::Start(CorvaneQBBTHIDDriver__Common* provider) {
  if (!provider || !provider->eventService()) return kIOReturnError;
  service_ = provider->eventServiceRef();
  return kIOReturnSuccess;
}

void CorvaneQBEventServiceUserClient::Stop() {
  if (auto service = service_.lock()) service->forgetUserClient(this);
  service_.reset();
}

IOReturn CorvaneQBEventServiceUserClient::ExternalMethod(uint64_t selector, ExternalMethodArguments& arguments) {
  if (selector >= kSelectorCount) return kIOReturnBadArgument;
  const Selector& s = selectorTable()[selector];
  // The counts and sizes the platform checks before it dispatches.
  if (arguments.scalarInput.size() != s.scalarInputCount || arguments.structureInput.size() != s.structureInputSize ||
      s.async != (arguments.completion != nullptr))
    return kIOReturnBadArgument;
  if (!s.entry) return kIOReturnBadArgument;
  auto service = service_.lock();
  return s.entry(*this, service.get(), arguments);
}

}  // namespace corvdrv
