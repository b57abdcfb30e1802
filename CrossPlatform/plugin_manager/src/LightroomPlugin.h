#pragma once
// The agent's end of the Lightroom Classic plug-in: a plug-in inside the agent that talks
// to the Lightroom-side module over two loopback TCP connections, one JSON message per
// line (line feed ended): the agent writes on the first (port 35801) and reads from the
// second (port 35802). It connects only while it is enabled and Lightroom is in front,
// retries until Lightroom listens, and keeps a connection only when its far end is the
// Lightroom process it was activated with, of the agent's user.
//
// Every network operation and timer runs on the plug-in's own I/O thread; Activate and
// Enable post their work there; events from the host may come from any thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CrossPlatform/plugin_manager/src/HostClock.h"
#include "CrossPlatform/plugin_manager/src/PluginManager.h"

namespace boost::asio {
class io_context;
}

class LightroomPlugin : public PluginManager::INativePlugin {
 public:
  static constexpr std::uint16_t kSendPort = 35801;
  static constexpr std::uint16_t kReceivePort = 35802;
  // The longest line read from Lightroom, without its line feed.
  static constexpr std::size_t kMaxLineLength = 2048;

  // The one timer of the retries, on the I/O thread: arming it cancels a pending wait.
  class RetryTimer {
   public:
    virtual ~RetryTimer() = default;
    virtual void arm(std::chrono::milliseconds delay, std::function<void()> fired) = 0;
    virtual void cancel() = 0;
  };
  using RetryTimerMaker = std::function<std::unique_ptr<RetryTimer>(boost::asio::io_context&)>;

  struct Options {
    std::uint16_t sendPort = kSendPort;
    std::uint16_t receivePort = kReceivePort;
    // The steady clock's timer when unset.
    RetryTimerMaker makeTimer;
  };

  // `clock` is the host's (never empty): it stamps the events sent to Lightroom.
  explicit LightroomPlugin(host_clock::Clock clock);
  LightroomPlugin(host_clock::Clock clock, Options options);
  ~LightroomPlugin() override;
  LightroomPlugin(const LightroomPlugin&) = delete;
  LightroomPlugin& operator=(const LightroomPlugin&) = delete;

  void ButtonEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskId,
                   PluginManager::ButtonState state) override;
  void TouchEvent(std::uint32_t modelId, std::uint32_t unitId, bool touching, const std::string& currentToolId,
                  const std::string& currentToolOption) override;
  void TurnEvent(std::uint32_t modelId, std::uint32_t unitId, const std::string& taskId, std::int32_t delta,
                 std::int32_t ratchetDelta, const std::string& currentToolId,
                 const std::string& currentToolOption) override;
  void ThumbwheelTurnEvent(std::uint32_t modelId, std::uint32_t unitId, std::uint32_t featureId,
                           const std::string& taskId, PluginManager::GestureState state, std::int32_t delta) override;
  void Activate(bool activate, std::uint32_t processId) override;
  void Enable(bool enable) override;
  void ToolOptionUpdated(std::uint32_t modelId, std::uint32_t unitId, const std::string& toolId,
                         const std::string& toolOption) override;

  // Queues one line (its line feeds removed) for Lightroom. Any thread.
  void Transmit(const std::string& text);
  // One line received from Lightroom, without its line feed.
  void ProcessInput(const std::string& line);

  bool connected() const;
  bool connecting() const;
  // Returns once the I/O thread has run everything posted to it before the call.
  void WaitForIoThread();

  class PrivateMembers;

 private:
  void DoConnect();
  void DoConnectAttempt();
  bool PidListening();
  void ScheduleSendRetry();
  void ScheduleReceiveRetry();
  void DoWrite();
  void DoRead();
  void Disconnect();

  std::unique_ptr<PrivateMembers> d_;
};
