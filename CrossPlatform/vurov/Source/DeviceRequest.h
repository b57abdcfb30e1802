#pragma once
// One command to one device and everything that belongs to its answer: the command
// bytes, which response bytes must echo it, the cache policy, the response, the error
// that ended it, its state flags and the promise through which the caller gets the
// outcome.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/Future.h"
#include "CrossPlatform/vurov/Source/LibraryEnums.h"

namespace vurov {

enum class Cached : int32_t { No = 0, Yes = 1 };

// Request flags, stored for the request engine.
enum class RequestOptions : uint32_t {
  None = 0,
  NoReply = 1,    // completed at once with an empty response
  PingFirst = 2,  // the device is pinged before the command is sent
  NoRetry = 4,    // one attempt: a soft failure (no answer in time, a busy device) is the outcome
};
inline RequestOptions operator|(RequestOptions a, RequestOptions b) {
  return static_cast<RequestOptions>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
inline bool has_option(RequestOptions options, RequestOptions flag) {
  return (static_cast<uint32_t>(options) & static_cast<uint32_t>(flag)) != 0;
}

class IDeviceRequest {
 public:
  virtual ~IDeviceRequest() = default;
  virtual bool wait() = 0;
  virtual const char* what() = 0;
  virtual std::vector<Byte>& command() = 0;
  virtual bool result() = 0;
  virtual std::vector<Byte>& response() = 0;
  virtual std::vector<Byte>& response(unsigned size) = 0;
  virtual std::vector<Byte> response_payload() = 0;
  virtual void cancel() = 0;
  virtual int status() = 0;
  virtual bool cancelled() = 0;
  virtual bool completed() = 0;
  virtual std::shared_ptr<IDeviceRequest> sft() = 0;
  virtual future<std::vector<Byte>> get_future() = 0;
};

class DeviceRequest : public IDeviceRequest, public std::enable_shared_from_this<DeviceRequest> {
 public:
  DeviceRequest(const std::vector<Byte>& command, Cached cached, std::vector<uint32_t> echo_positions,
                FeatureProtocol protocol, RequestOptions options);
  ~DeviceRequest() override;

  // The ping of function 1 of feature index 0 on device index 0xFF.
  std::shared_ptr<DeviceRequest> build_ping_request(int swid, int ping_value, FeatureProtocol protocol);

  // Command side.
  std::vector<Byte>& command() override { return command_; }
  const std::vector<Byte>& command_payload();
  void set_swid(unsigned swid);
  void update(const std::shared_ptr<IDeviceRequest>& other);
  Cached cached() const { return cached_; }
  void set_cached(Cached cached);
  RequestOptions options() const { return options_; }
  int32_t priority() const { return priority_; }
  bool is_original_cmd() const { return original_command_; }
  void set_as_original_cmd(bool original);
  FeatureProtocol feature_protocol() const { return protocol_; }

  // Response side.
  bool matches_response(const std::vector<Byte>& report) const;
  bool matchCmdHeader(const std::vector<Byte>& report) const;
  bool matchCmdPayload(const std::vector<Byte>& report) const;
  void set_response(const std::vector<Byte>& report);
  std::vector<Byte>& response() override { return response_; }
  std::vector<Byte>& response(unsigned size) override;
  std::vector<Byte> response_payload() override;
  // True while the request has not failed; leaves the outcome in the thread's last error.
  bool result() override;

  // Errors.
  void set_error(ErrorCode code);
  void clear_error();
  void capture_error();

  // State.
  void start();
  void complete();
  void cancel() override;
  int status() override;
  bool cancelled() override { return cancelled_.load(); }
  bool completed() override { return completed_.load(); }

  // Outcome.
  future<std::vector<Byte>> get_future() override;
  void start_continuation(const std::shared_ptr<DeviceRequest>& self);
  bool wait() override;
  const char* what() override;
  std::shared_ptr<IDeviceRequest> sft() override;

 private:
  promise<std::vector<Byte>> promise_;
  std::vector<Byte> command_;
  std::vector<Byte> payload_;
  Cached cached_;
  std::vector<uint32_t> echo_positions_;
  std::vector<Byte> response_;
  ErrorStatus status_;
  std::atomic<bool> completed_{false};
  std::atomic<bool> started_{false};
  bool original_command_ = false;
  std::atomic<bool> cancelled_{false};
  int32_t priority_ = 0;
  RequestOptions options_;
  FeatureProtocol protocol_;
};

}  // namespace vurov
