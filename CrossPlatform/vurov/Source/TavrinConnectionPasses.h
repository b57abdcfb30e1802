#pragma once
// The connection passes of a receiver's slots: what the receiver's notifications about a
// slot (a device connected or disconnected, paired, unpaired) ask the bus to do, coalesced
// so that each slot has at most one pass waiting. A notification only records its work;
// a flood of them costs one pass per slot, not one per notification.
//
// Per slot:
//
//   Idle    --notification--> Queued   (start a pass)
//   Idle    --answer--------> Held     (no pass yet)
//   Held    --answer--------> Held     (the work recorded so far takes it in)
//   Held    --notification--> Queued   (start a pass)
//   Held    --answers end---> Queued   (start a pass)
//   Queued  --notification--> Queued   (the work recorded so far takes it in)
//   Queued  --pass begins---> Running  (the pass takes the recorded work)
//   Running --notification--> Again    (recorded for the next pass)
//   Again   --notification--> Again
//   Running --pass ends-----> Idle
//   Again   --pass ends-----> Queued   (start a pass)
//
// The recorded work keeps what the notifications mean in their order: a removal, then the
// latest arrival (product, kind and link state of the newest notification). A removal
// drops an arrival recorded before it; an arrival recorded during the enumeration window
// stays one for the pass that takes it in; an arrival counts as an answer to a request for
// the links only when every notification it took in was one; and it keeps whether a
// notification it took in (not an answer, which tells only the link of the moment) told
// the link gone.
//
// An answer is a report in answer to a request for the receiver's links; on a slot with no
// pass queued or under way it waits for its release (the bus releases the answers of a
// request together), so that what they amount to is carried out once, in one pass (a
// receiver whose answer tells a device gone and back costs no disconnection). Any other
// event treats it as a notification.
//
// Threads: notifications on the receiver's read thread, passes on the bus executor; one
// mutex, a leaf lock.

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov {

class TavrinConnectionPasses {
 public:
  struct Arrival {
    int32_t pid = 0;
    DeviceType deviceType = DeviceType::Unknown;
    ProtocolType protocolType = ProtocolType::Bluetooth;
    bool connected = false;
    bool duringEnumeration = false;  // a report the enumeration asked for: no plug event
    bool answersAsk = false;         // a report answering a request for the links, alone
    // A notification taken in before the latest told the link gone: the device left and
    // came back, though the latest report finds its link as it was.
    bool leftMeanwhile = false;
  };
  struct Work {
    bool removal = false;            // first the slot's device is removed
    std::optional<Arrival> arrival;  // then this arrives
  };

  explicit TavrinConnectionPasses(int32_t slotCount);

  // Record a notification's work for a slot; true when a pass is to be started for it.
  // A slot outside the receiver's records nothing.
  bool recordArrival(int32_t slot, const Arrival& arrival);
  bool recordRemoval(int32_t slot);
  // The answers held so far are released: the slots whose answers waited, each to have a
  // pass started.
  std::vector<int32_t> answersEnded();
  // Per slot, the link that the answers held for it say (none: no answer held, or the slot
  // is not waiting for answers, as a slot whose pass is queued or under way).
  struct Waiting {
    bool heldAnswer = false;   // an answer waits for its release
    bool connected = false;    // the link it says
    bool passPending = false;  // a notification's pass is queued or under way
  };
  std::vector<Waiting> waiting() const;

  // A pass for the slot begins: the work recorded up to now.
  Work begin(int32_t slot);
  // The pass ended: true when work was recorded while it ran (start a pass again).
  bool end(int32_t slot);

  // Passes run so far, for tests and diagnostics.
  uint64_t passesRun() const;

 private:
  enum class State { Idle, Held, Queued, Running, Again };
  enum class Event { Notification, Answer, AnswersEnd, PassBegins, PassEnds };
  struct Slot {
    State state = State::Idle;
    Work work;
  };
  static const char* stateName(State state);
  static const char* eventName(Event event);
  // The slot's state after the event; true when a pass is to be started. Under the mutex.
  bool handle(Slot& slot, Event event);

  mutable std::mutex m_mutex;
  std::vector<Slot> m_slots;
  uint64_t m_passesRun = 0;
};

}  // namespace vurov
