#pragma once
// The raw device interface under which every device of a bus reaches the device
// manager and the request engine: its operations (IIHardwareDevice), with the event
// kinds it publishes, and the object interface (IHardwareDevice) that adds one
// producer per event kind.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CrossPlatform/vurov/Source/ErrorCode.h"
#include "CrossPlatform/vurov/Source/Executor.h"
#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/LibraryEnums.h"
#include "CrossPlatform/vurov/Source/Publication.h"

namespace vurov {

class IHardwareBus;
class IHardwareDevice;

// What a bus hands out as the device's system handle; null when it has none.
using PlatformHandle = const void*;

class IIHardwareDevice {
 public:
  struct Connect {
    virtual ~Connect() = default;
    virtual void onConnect(std::shared_ptr<IHardwareDevice>) {}
    virtual void onDisconnect(std::shared_ptr<IHardwareDevice>) {}
    virtual void onAccessDenied() {}
    virtual void onAccessRestored() {}
  };
  struct FastDisconnect {
    virtual ~FastDisconnect() = default;
    virtual void onFastDisconnect() {}
  };
  struct Read {
    virtual ~Read() = default;
    // The report, 0, and the report's length as received.
    virtual void onRead(std::vector<Byte>, uint32_t, uint32_t) {}
  };
  struct Write {
    virtual ~Write() = default;
    virtual void onWrite(std::vector<Byte>, ErrorCode, uint32_t) {}
    virtual void onTrafficRead(std::vector<Byte>, ErrorCode, uint32_t) {}
  };

  virtual ~IIHardwareDevice() = default;
  virtual bool connected() = 0;
  // The recovery code in the low 32 bits, the last open result in the high 32 bits.
  virtual uint64_t denied() { return 0; }
  // How many link changes the device's own notices told; what a receiver reports in answer
  // to a request for its links is not counted. A device with no link of its own to tell
  // about counts none.
  virtual uint64_t link_changes_told() { return 0; }
  virtual bool open() = 0;
  virtual void close() = 0;
  virtual future<void> write(std::vector<Byte> message, bool blocking) = 0;
  virtual std::shared_ptr<IHardwareBus> bus() = 0;
  virtual std::string path() = 0;
  virtual void paths(std::vector<std::string>* list) { list->push_back(path()); }
  virtual int32_t pid() = 0;
  virtual std::string name() = 0;
  virtual future<std::string> name_async() = 0;
  virtual int activity() { return 0; }
  virtual BusType bus_type() = 0;
  virtual int bus_port() = 0;
  virtual void storeCommandTime() {}
  virtual int32_t commandTimeoutInMs() { return 3000; }
  virtual int32_t lastResponseTimeMs() { return 0; }
  virtual void setActualResponseTimeMs(int32_t) {}
  virtual PlatformHandle handle() { return nullptr; }
  virtual bool verify_connection_following_timeout() { return true; }
  virtual std::string common_ancestor() { return path(); }
  virtual int this_piece() { return 2; }
  virtual int expected_piece_mask() { return 2; }
  virtual int piece_max_write_size() { return 20; }
  virtual FeatureProtocol feature_protocol() { return FeatureProtocol::Vxr20; }
};

class IHardwareDevice : public IIHardwareDevice,
                        public Producer<IIHardwareDevice::FastDisconnect>,
                        public Producer<IIHardwareDevice::Connect>,
                        public Producer<IIHardwareDevice::Read>,
                        public Producer<IIHardwareDevice::Write>,
                        public virtual IJobQueueAccess {};

}  // namespace vurov
