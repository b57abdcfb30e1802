#pragma once
// A device object for feature tests: answers each request from a simulated device model
// on a worker thread of its own, keeps a response cache for Cached::Yes requests, applies
// the echo positions, and records every request with how it was served.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "CrossPlatform/vurov/Source/IDevice.h"
#include "CrossPlatform/vurov/Source/JobQueue.h"
#include "Simulator/VextorDevice.h"

namespace vurov::testing {

class ModelDevice : public IDevice, public std::enable_shared_from_this<ModelDevice> {
 public:
  struct Sent {
    std::vector<Byte> command;
    Cached cached;
    std::vector<uint32_t> echo;
    RequestOptions options;
    bool fromCache;
    bool merge;
  };

  ModelDevice(std::shared_ptr<sim::VextorDevice> model, FeatureProtocol protocol, uint32_t pid = 0x4082,
              uint32_t swid = 0xB);
  ~ModelDevice() override;

  uint32_t pid() override { return pid_; }
  uint32_t swid() override { return swid_; }
  FeatureProtocol feature_protocol() override { return protocol_; }
  bool set_configured(std::shared_ptr<Feature> feature) override;
  bool configured() override;
  future<std::vector<Byte>> send(const std::vector<Byte>& command, Cached cached,
                                 const std::vector<uint32_t>& echo_positions, MergeFunction merge, int priority,
                                 RequestOptions options) override;
  future<void> sendCommandNoReply(const std::vector<Byte>& command) override;
  bool sendSynchronousCommand(const std::vector<Byte>& command, std::vector<Byte>& response, Cached cached,
                              const std::vector<uint32_t>& echo_positions) override;

  std::vector<Sent> sent();
  // Requests that reached the model (not answered from the cache).
  size_t modelRequests();
  void clearRecord();
  // The next n requests fail with this error code (as an error report of the device).
  void failNext(int n, ErrorCode code);
  // While held, no request is answered.
  void hold();
  void release();

 private:
  std::shared_ptr<sim::VextorDevice> model_;
  FeatureProtocol protocol_;
  uint32_t pid_;
  uint32_t swid_;
  job_queue worker_;
  job_queue jobs_;
  std::mutex mutex_;
  std::vector<Sent> sent_;
  std::vector<std::pair<std::vector<Byte>, std::vector<Byte>>> cache_;
  int failures_ = 0;
  ErrorCode failure_ = ErrorCode::Success;
  std::vector<std::shared_ptr<Feature>> configured_;
  bool held_ = false;
  std::condition_variable released_;
};

}  // namespace vurov::testing
