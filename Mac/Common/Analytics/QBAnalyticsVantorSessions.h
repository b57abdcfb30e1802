#pragma once
// The open dial sessions of the agent, by unit id. A session runs from a touch of the dial
// to the finger's leaving it; it folds the dial's reports into at most one of rotation,
// pressed rotation, tap or click, framed by a touch and a release event that share the
// session's identifier.
//
//   no record --touch start--> record{uuid} --(rotation | press reports)--> record{...}
//   record --touch start--> new record{uuid} (the old one is dropped without a release)
//   record --touch stop--> [rotation | tap | click] + release, no record
//
// A record whose touch stop never comes stays until the unit's next touch start.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace corv {

struct QBAnalyticsVantorEvent;

class QBAnalyticsVantorSessions {
 public:
  struct Rotation {
    bool pressed = false;
    std::uint64_t accumulated = 0;
  };
  struct Press {
    bool ignore = false;  // a long press, never a click
  };
  struct Record {
    std::string uuid;
    std::optional<Rotation> rotation;
    std::optional<Press> press;
  };

  // What a report leads to; the session methods of QBAnalytics send them.
  class Events {
   public:
    virtual ~Events() = default;
    virtual void touch(std::uint32_t unit) = 0;
    virtual void tap(std::uint32_t unit) = 0;
    virtual void click(std::uint32_t unit) = 0;
    virtual void release(std::uint32_t unit) = 0;
    virtual void rotation(std::uint32_t unit, std::uint64_t value, std::int64_t ratchet) = 0;
    virtual void pressedRotation(std::uint32_t unit, std::uint64_t value, bool ratchet) = 0;
  };

  void handle(const QBAnalyticsVantorEvent& event, std::uint32_t unit, Events& events);

  const Record* record(std::uint32_t unit) const;
  bool empty() const { return records_.empty(); }
  std::size_t size() const { return records_.size(); }

 private:
  void touchStop(const QBAnalyticsVantorEvent& event, std::uint32_t unit, Events& events);
  void touchContinues(const QBAnalyticsVantorEvent& event, std::uint32_t unit, Events& events);

  std::map<std::uint32_t, Record> records_;
};

}  // namespace corv
