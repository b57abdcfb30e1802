#pragma once
// Speaks Vextor 2.0 with one Bluetooth device on the agent's behalf: checks that the
// device speaks it, looks features up, sends the agent's requests one at a time,
// matches answers, resends, learns a time-out from round trips and filters late
// duplicates. Answers go back through the host as feature-presence answers and
// feature structures.
//
// The work is done by cooperative tasks, each an explicit state machine over three
// events (start, timer expiry, received packet); every handler switches over every
// event, and a transition that cannot happen is logged as a bug with both names while
// the task keeps its state.
//
//   main:     Start --start--> Checking (protocol task runs)
//             Checking --protocol task done, supported--> Serving
//             Checking --protocol task done, not supported--> ended (engine state 4)
//             Serving --any--> starts the request task when requests wait, else the
//                              notification task; replaces a notification task by the
//                              request task when a request waits and none is in flight
//   protocol: Start --start--> AwaitingAnswer (request sent, timer armed)
//             AwaitingAnswer --2.0 answer / old-protocol error--> ended
//             AwaitingAnswer --timer, retries left--> AwaitingAnswer (sent again)
//             AwaitingAnswer --timer, no retries--> ended (not supported)
//   request:  Start --start--> AwaitingAnswer, or ended with nothing to send
//             AwaitingAnswer --answer or error answer--> ended
//             AwaitingAnswer --other packet--> AwaitingAnswer (a notification passed on)
//             AwaitingAnswer --timer, retries left--> AwaitingAnswer (sent again)
//             AwaitingAnswer --timer, no retries--> ended (answer of status 4)
//   notify:   Listening --packet--> Listening (a notification passed on); never ends
//
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "CorvBrivelDriver/bt/QBVextorReport.h"
#include "CorvBrivelDriver/layouts/FeatureStruct.h"
#include "CorvBrivelDriver/ports/DriverLog.h"
#include "CorvBrivelDriver/ports/DriverQueue.h"

namespace corvdrv {

// What the engine needs of its device driver.
class VextorEngineHost {
 public:
  virtual ~VextorEngineHost() = default;
  virtual void setOutputReportWithBytes(std::span<const uint8_t> bytes) = 0;
  virtual void notifyVextor20FeaturePresence(uint8_t status, uint16_t featureId, uint8_t featureIndex) = 0;
  virtual void notifyVextor20Report(const LLVextor20FeatureStruct* feature) = 0;
};

class QBVextor200Engine {
 public:
  enum State : uint8_t { Ready = 0, StartRequested = 1, Running = 2, CheckSent = 3, NotSupported = 4, Supported = 5 };
  static constexpr uint8_t kEngineSwid = 5;
  static constexpr uint8_t kAgentSwid = 4;
  static constexpr uint64_t kMaxTimeoutMs = 6000;
  static constexpr size_t kMaxFeatures = 16;
  static constexpr size_t kMaxPending = 16;
  static constexpr uint32_t kSamples = 30;

  static std::unique_ptr<QBVextor200Engine> withDriver(VextorEngineHost* host, DriverQueue& queue,
                                                       DriverLog& log = silentLog());
  ~QBVextor200Engine();
  QBVextor200Engine(const QBVextor200Engine&) = delete;
  QBVextor200Engine& operator=(const QBVextor200Engine&) = delete;

  bool start_engine(uint64_t timeoutMs, bool deviceIndexFilter);
  void execute();
  void process_rx_packet(uint64_t time, std::span<const uint8_t> packet);
  void TimerFired();
  bool query(uint16_t featureId);
  void send(const LLVextor20FeatureStruct& request);
  void stop();

  bool is_protocol_not_supported() const { return state_ == NotSupported; }
  bool is_protocol_supported() const { return state_ == Supported; }
  bool is_enumeration_completed() const { return state_ == NotSupported || state_ == Supported; }
  State state() const { return state_; }
  uint64_t timeoutMs() const { return timeoutMs_; }
  uint64_t filterWindowMs() const { return windowMs_; }
  bool timerArmed() const;
  // The tasks as "main=<state> <task>=<state>", for traces and tests.
  std::string describeTasks() const;

 private:
  enum class EventKind : uint8_t { Start = 0, Timer = 1, Packet = 2 };
  enum class TaskState : uint8_t { Start, Checking, Serving, AwaitingAnswer, Listening };
  struct TaskEvent {
    uint64_t time = 0;
    EventKind kind = EventKind::Start;
    std::span<const uint8_t> packet;
  };
  enum class TaskKind : uint8_t { None, Main, Protocol, Request, Notification };
  struct TaskControlBlock {
    TaskKind kind = TaskKind::None;
    TaskState state = TaskState::Start;
    int running = -1;  // 1 running, 0 finished, -1 not started
  };
  static const char* taskName(TaskKind kind);
  static const char* stateName(TaskState state);
  static const char* eventName(EventKind kind);
  struct RunEntry {
    TaskControlBlock* task = nullptr;
    TaskEvent event;
  };
  // A ring of four entries holds at most three.
  template <class T>
  struct Ring {
    std::array<T, 4> items{};
    unsigned read = 0;
    unsigned write = 0;
    bool empty() const { return read == write; }
    bool full() const { return ((write - read) & 3) == 3; }
    void push(T v) { items[write] = v; write = (write + 1) & 3; }
    T pop() { T v = items[read]; read = (read + 1) & 3; return v; }
    void clear() { read = write = 0; }
  };

  QBVextor200Engine(VextorEngineHost* host, DriverQueue& queue, DriverLog& log);

  void resetExchangeState();
  void runSchedule(const TaskEvent& event);
  void runTask(TaskControlBlock& task, const TaskEvent& event);
  void startSecondary(TaskKind kind, uint64_t time);
  void mainTask(TaskControlBlock& task, const TaskEvent& event);
  void serve(uint64_t time);
  void protocolTask(TaskControlBlock& task, const TaskEvent& event);
  void requestTask(TaskControlBlock& task, const TaskEvent& event);
  void notificationTask(TaskControlBlock& task, const TaskEvent& event);
  void protocolAnswer(TaskControlBlock& task, const TaskEvent& event);
  void protocolTimeout(TaskControlBlock& task, const TaskEvent& event);
  void exchangeAnswer(TaskControlBlock& task, const TaskEvent& event);
  void exchangeTimeout(TaskControlBlock& task, const TaskEvent& event);
  // A transition that cannot happen: logged, the task keeps its state.
  void impossible(const TaskControlBlock& task, const TaskEvent& event);
  void finishProtocolCheck(TaskControlBlock& task, const TaskEvent& event);
  void finishExchange(TaskControlBlock& task, const TaskEvent& event);
  bool prepareNextTxPacket();
  void beginExchange(TaskControlBlock& task, const TaskEvent& event, std::span<const uint8_t> bytes);
  void transmit(std::span<const uint8_t> bytes);
  void resend(const TaskEvent& event);
  bool passesDeviceFilter(std::span<const uint8_t> packet) const;
  void passOnNotification(const TaskEvent& event);
  void queryResponse(uint8_t status, uint8_t index, const QBVextorReport& report, uint64_t time);
  void cmdNotifResponse(uint8_t status, std::span<const uint8_t> packet, uint64_t time);
  void adaptiveUpdate(const TaskEvent& event);
  bool filterRejects(const TaskEvent& event);
  void clearFilter();
  void flush();
  void armTimer(uint64_t delayMs);
  void disarmTimer();
  bool queueAnswer(const LLVextor20FeatureStruct& answer);
  void presenceNow(uint8_t status, uint16_t id, uint8_t index);
  void echo(LLVextor20FeatureStruct request, uint8_t status);

  std::shared_ptr<QBVextorFeature> featureById(uint16_t id) const;
  std::shared_ptr<QBVextorFeature> featureByIndex(uint8_t index) const;
  void removeFeature(const std::shared_ptr<QBVextorFeature>& feature);

  VextorEngineHost* host_;
  DriverQueue& queue_;
  DriverLog& log_;
  std::vector<std::shared_ptr<QBVextorFeature>> features_;
  std::vector<std::unique_ptr<QBVextorReport>> pending_;
  std::unique_ptr<QBVextorReport> current_;
  runloop::SourceRef timer_;
  State state_ = NotSupported;
  bool enabled_ = false;
  bool rootQueryPending_ = false;
  bool deviceIndexFilter_ = false;
  TaskControlBlock main_;
  TaskControlBlock secondary_;
  Ring<RunEntry> runQueue_;
  unsigned retriesLeft_ = 2;
  std::array<uint64_t, 3> sendTimes_{};
  uint64_t startTimeoutMs_ = 0;
  uint64_t timeoutMs_ = 0;
  uint64_t windowMs_ = 0;
  uint64_t rttSum_ = 0;
  uint64_t rttSquares_ = 0;
  uint32_t rttCount_ = 0;
  uint32_t expectedDuplicates_ = 0;
  uint32_t duplicatesLeft_ = 0;
  uint64_t filterStart_ = 0;
  std::array<uint8_t, 20> reference_{};
  std::array<uint8_t, 20> tx_{};
  uint32_t txLength_ = 0;
  bool txSent_ = false;
  std::array<LLVextor20FeatureStruct, 3> slots_{};
  std::array<int, 4> freeSlots_{};
  int freeCount_ = 0;
  Ring<int> outgoing_;
  bool flushing_ = false;
};

}  // namespace corvdrv
