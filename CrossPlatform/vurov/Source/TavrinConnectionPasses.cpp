/*
 * Keeps a state and one merged work record per slot, so that a burst of reports ends in few
 * passes. recordArrival and recordRemoval merge into the record and feed an event to handle, whose
 * true result tells the caller to start a pass; answersEnded does the same for held slots in bulk.
 * The pass calls begin, which takes the record, and later end, which may ask for another pass.
 * Slot state and work change only under m_mutex, and nothing here starts a pass itself.
 */
#include "CrossPlatform/vurov/Source/TavrinConnectionPasses.h"

#include "CrossPlatform/vurov/Source/RuntimeLog.h"

namespace vurov {
namespace {

constexpr const char* kTag = "TavrinBus";

}  // namespace

// Zero or a negative count gives no slots; a cast of -1 to size_t would instead ask for a huge
// vector.
TavrinConnectionPasses::TavrinConnectionPasses(int32_t slotCount)
    : m_slots(static_cast<size_t>(slotCount > 0 ? slotCount : 0)) {}

bool TavrinConnectionPasses::recordArrival(int32_t slot, const Arrival& arrival) {
  // m_slots keeps its constructed size, so the range can be checked before taking the lock.
  if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return false;
  std::lock_guard lock(m_mutex);
  Slot& s = m_slots[static_cast<size_t>(slot)];
  // These four flags read the arrival recorded earlier, so they must be worked out before the
  // assignment below replaces it. Example: a notification with connected=false, then one with
  // connected=true, leaves connected=true and leftMeanwhile=true.
  const bool duringEnumeration = arrival.duringEnumeration || (s.work.arrival && s.work.arrival->duringEnumeration);
  const bool answersAsk = arrival.answersAsk && (!s.work.arrival || s.work.arrival->answersAsk);
  const bool toldGone = s.work.arrival && !s.work.arrival->answersAsk && !s.work.arrival->connected;
  const bool leftMeanwhile = arrival.leftMeanwhile || toldGone || (s.work.arrival && s.work.arrival->leftMeanwhile);
  s.work.arrival = arrival;
  s.work.arrival->duringEnumeration = duringEnumeration;
  s.work.arrival->answersAsk = answersAsk;
  s.work.arrival->leftMeanwhile = leftMeanwhile;
  // The event follows the new report alone, not the merged flag: an answer arriving after a
  // notification is still an Answer event, though the merged answersAsk is false.
  return handle(s, arrival.answersAsk ? Event::Answer : Event::Notification);
}

std::vector<int32_t> TavrinConnectionPasses::answersEnded() {
  std::vector<int32_t> start;
  std::lock_guard lock(m_mutex);
  // Testing for Held first keeps slots with a pass queued or running out of the result.
  for (size_t slot = 0; slot < m_slots.size(); ++slot)
    if (m_slots[slot].state == State::Held && handle(m_slots[slot], Event::AnswersEnd))
      start.push_back(static_cast<int32_t>(slot));
  return start;
}

std::vector<TavrinConnectionPasses::Waiting> TavrinConnectionPasses::waiting() const {
  std::vector<Waiting> slots(m_slots.size());
  std::lock_guard lock(m_mutex);
  for (size_t slot = 0; slot < m_slots.size(); ++slot) {
    const Slot& s = m_slots[slot];
    if (s.state == State::Held && s.work.arrival) {
      slots[slot].heldAnswer = true;
      slots[slot].connected = s.work.arrival->connected;
    }
    slots[slot].passPending = s.state == State::Queued || s.state == State::Running || s.state == State::Again;
  }
  return slots;
}

bool TavrinConnectionPasses::recordRemoval(int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return false;
  std::lock_guard lock(m_mutex);
  Slot& s = m_slots[static_cast<size_t>(slot)];
  s.work.removal = true;
  // Dropping the arrival also drops its flags, so a later arrival starts afresh and the pass sees
  // removal first, then that arrival.
  s.work.arrival.reset();
  return handle(s, Event::Notification);
}

TavrinConnectionPasses::Work TavrinConnectionPasses::begin(int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return {};
  std::lock_guard lock(m_mutex);
  Slot& s = m_slots[static_cast<size_t>(slot)];
  // State change and taking of the work share one lock, so a report landing afterwards finds
  // Running, moves it to Again and is left for the next pass.
  handle(s, Event::PassBegins);
  ++m_passesRun;
  Work work = std::move(s.work);
  // Moving copies the removal flag and leaves the optional engaged, so without this reset the next
  // pass would repeat the same work.
  s.work = Work{};
  return work;
}

bool TavrinConnectionPasses::end(int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= m_slots.size()) return false;
  std::lock_guard lock(m_mutex);
  return handle(m_slots[static_cast<size_t>(slot)], Event::PassEnds);
}

uint64_t TavrinConnectionPasses::passesRun() const {
  std::lock_guard lock(m_mutex);
  return m_passesRun;
}

// Example: two answers give Held, answersEnded gives Queued, begin gives Running, a notification
// gives Again, end returns true with Queued, and a second begin and end return to Idle: two passes
// for three reports.
bool TavrinConnectionPasses::handle(Slot& slot, Event event) {
  const State before = slot.state;
  bool start = false;
  bool expected = true;
  switch (slot.state) {
    case State::Idle:
      switch (event) {
        case Event::Notification: slot.state = State::Queued; start = true; break;
        case Event::Answer:
          slot.state = State::Held;
          break;
        case Event::AnswersEnd:
          break;
        case Event::PassBegins:
          slot.state = State::Running;
          expected = false;
          break;
        case Event::PassEnds:
          expected = false;
          break;
      }
      break;
    case State::Held:
      switch (event) {
        case Event::Notification:
        case Event::AnswersEnd:
          slot.state = State::Queued;
          start = true;
          break;
        case Event::Answer:
          break;
        case Event::PassBegins: slot.state = State::Running; expected = false; break;
        case Event::PassEnds: expected = false; break;
      }
      break;
    case State::Queued:
      switch (event) {
        case Event::Notification:
        // No second start: the pass already asked for will take the merged record in begin.
        case Event::Answer:
        case Event::AnswersEnd:
          break;
        case Event::PassBegins: slot.state = State::Running; break;
        case Event::PassEnds: slot.state = State::Idle; expected = false; break;
      }
      break;
    case State::Running:
      switch (event) {
        case Event::Notification:
        case Event::Answer:
          // The running pass has already taken its work, so this report needs another; the start
          // waits for PassEnds, which keeps passes of one slot from overlapping.
          slot.state = State::Again;
          break;
        case Event::AnswersEnd:
          break;
        case Event::PassBegins: expected = false; break;
        case Event::PassEnds: slot.state = State::Idle; break;
      }
      break;
    case State::Again:
      switch (event) {
        case Event::Notification:
        case Event::Answer:
        case Event::AnswersEnd:
          break;
        case Event::PassBegins: slot.state = State::Running; expected = false; break;
        case Event::PassEnds: slot.state = State::Queued; start = true; break;
      }
      break;
  }
  // An out-of-order begin or end is logged and the state still moves as chosen above, so the
  // caller gets no error.
  if (!expected)
    VUROV_TRACE(kTag, runtime_log::kError, "connection pass: bug: %s in state %s (now %s)", eventName(event),
                stateName(before), stateName(slot.state));
  return start;
}

const char* TavrinConnectionPasses::stateName(State state) {
  switch (state) {
    case State::Idle: return "Idle";
    case State::Held:
      return "Held";
    case State::Queued: return "Queued";
    case State::Running: return "Running";
    case State::Again: return "Again";
  }
  return "?";
}

const char* TavrinConnectionPasses::eventName(Event event) {
  switch (event) {
    case Event::Notification: return "Notification";
    case Event::Answer:
      return "Answer";
    case Event::AnswersEnd:
      return "AnswersEnd";
    case Event::PassBegins: return "PassBegins";
    case Event::PassEnds: return "PassEnds";
  }
  return "?";
}

}  // namespace vurov
