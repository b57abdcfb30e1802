#pragma once
// The user client of one device's event service in the filter driver: a connection made
// on the service, scalar and structure calls by selector (answered at once by the fake,
// later by the driver host), and the record source. A version-2 driver completes one
// asynchronous call (selector 31) once per record, seven scalars each; a version-1 driver
// queues records in a shared data queue and rings a notification when it has queued some.
//
// Back ends: the driver host's per-device socket (SocketEventService) and, in tests, the
// scripted FakeDriver. Every callback arrives on the run loop the connection was made for.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "CorvBrivelDriver/layouts/DriverRecords.h"

namespace driverclient {

// Call results, in the driver's terms: 0 is success.
enum CallResult : int {
  kSuccess = 0,
  kErrorGeneral = 1,
  kErrorNotOpen = 2,
  kErrorBadArgument = 3,
  kErrorUnsupported = 4,
  kErrorNoDevice = 5,
};

// Version 1's shared queue of records.
class DataQueue {
 public:
  enum class Dequeue { kRecord, kEmpty, kTooLarge, kError };
  virtual ~DataQueue() = default;
  virtual bool hasData() const = 0;
  // kTooLarge: the head entry was larger than a record; it has been taken off and dropped.
  virtual Dequeue dequeue(Record& out) = 0;
};

class Connection {
 public:
  using Completion = std::function<void(int result, std::span<const uint64_t> scalars)>;
  using Reply = std::function<void(int result, std::span<const uint64_t> outputs)>;

  virtual ~Connection() = default;
  // `outputs` receives at most `outputCount` scalars. A back end whose answers come later
  // (the driver host) sends the call and returns kSuccess once it left, logs a failed
  // answer when it comes, and has outputs only through sendScalar.
  virtual int callScalar(uint32_t selector, std::span<const uint64_t> inputs, std::vector<uint64_t>* outputs = nullptr,
                         size_t outputCount = 0) = 0;
  virtual int callStruct(uint32_t selector, std::span<const uint8_t> input) = 0;
  // The call without waiting for its answer: `reply` (may be empty) gets the result and at
  // most `outputCount` outputs when the answer is there, on the connection's run loop for
  // a back end whose answers come later, at once for one that answers at once.
  virtual void sendScalar(uint32_t selector, std::span<const uint64_t> inputs, size_t outputCount, Reply reply) {
    std::vector<uint64_t> outputs;
    const int result = callScalar(selector, inputs, outputCount ? &outputs : nullptr, outputCount);
    if (reply) reply(result, outputs);
  }
  // Issues an asynchronous call; the driver may complete it many times.
  virtual int callAsync(uint32_t selector, Completion completion) = 0;
  // Version 1: the notification rung when records were queued, and the queue itself.
  virtual int setNotification(std::function<void()> notify) = 0;
  virtual DataQueue* mapQueue() = 0;
  virtual void unmapQueue() = 0;
  // Ends the connection; later calls answer kErrorNotOpen.
  virtual void close() = 0;
};

class EventService {
 public:
  virtual ~EventService() = default;
  // A new connection, or null when none can be made now (the driver may still be attaching).
  virtual std::unique_ptr<Connection> open() = 0;
  // The name the driver serves the device under.
  virtual std::string driverName() const = 0;
};

}  // namespace driverclient
