#pragma once
// The agent's door into one device's event service: numbered external methods
// (selectors 0 to 32) with fixed argument counts and structure sizes, and the
// asynchronous getEvent through which every event record arrives. Interface version 2.
//
// Selectors that only the older kernel driver carried (3, 4, 8, 11-14, 16, 17, 20-24)
// answer kIOReturnBadArgument and change nothing.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "CorvBrivelDriver/ports/IOReturn.h"
#include "CorvBrivelDriver/ports/RecordSink.h"

namespace corvdrv {

class CorvaneQBBTHIDDriver__Common;
class CorvaneQBEventService;

struct ExternalMethodArguments {
  std::vector<uint64_t> scalarInput;
  std::vector<uint8_t> structureInput;
  RecordSink* completion = nullptr;  // asynchronous calls only
  std::vector<uint64_t> scalarOutput;
};

class CorvaneQBEventServiceUserClient {
 public:
  static constexpr uint32_t kInterfaceVersion = 2;
  static constexpr uint64_t kSelectorCount = 33;

  using Entry = IOReturn (*)(CorvaneQBEventServiceUserClient&, CorvaneQBEventService*, ExternalMethodArguments&);
  struct Selector {
    const char* name;
    uint32_t scalarInputCount;
    uint32_t structureInputSize;
    uint32_t scalarOutputCount;
    bool async;
    Entry entry;  // null: not implemented here
  };
  static const std::array<Selector, kSelectorCount>& selectorTable();

  CorvaneQBEventServiceUserClient() = default;
  ~CorvaneQBEventServiceUserClient();
  CorvaneQBEventServiceUserClient(const CorvaneQBEventServiceUserClient&) = delete;
  CorvaneQBEventServiceUserClient& operator=(const CorvaneQBEventServiceUserClient&) = delete;

  // Takes the event service of a Bluetooth device driver; kIOReturnError without one.
  IOReturn Start(CorvaneQBBTHIDDriver__Common* provider);
  // The connection goes (closed or the agent died): a held service is let go.
  void Stop();
  IOReturn ExternalMethod(uint64_t selector, ExternalMethodArguments& arguments);

 private:
  std::weak_ptr<CorvaneQBEventService> service_;
};

}  // namespace corvdrv
