#pragma once
// A simulated receiver served through a device folder from this process, on a run loop of
// its own thread, as corv-sim-receiver --dir serves it; what every host asked of it can be
// read back.

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/runloop/AsioRunLoop.h"
#include "Simulator/SimulatedReceiverFolder.h"

namespace uls::testing {

class FolderReceiver {
 public:
  explicit FolderReceiver(std::shared_ptr<sim::SimulatedReceiver> receiver) : receiver_(std::move(receiver)) {}
  ~FolderReceiver() { stop(); }

  // Serves the receiver in `folder`; the error when it cannot be served.
  std::string serve(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    if (!loopThread_.joinable()) loopThread_ = std::thread([this] { loop_.run(); });
    std::promise<std::string> served;
    loop_.perform([&] {
      std::string error;
      server_ = sim::SimulatedReceiverFolder::serve(loop_, folder.string(), "receiver",
                                                    sim::receiverInfo("sim:receiver", 0xC52B), receiver_, &error);
      served.set_value(server_ ? "" : error);
    });
    return served.get_future().get();
  }
  void stop() {
    if (!loopThread_.joinable()) return;
    std::promise<void> ended;
    loop_.perform([&] {
      server_.reset();
      ended.set_value();
    });
    ended.get_future().wait();
    loop_.stop();
    loopThread_.join();
  }

  // The hosts' Vextor 2.0 requests to the device at `index`, in the order the receiver took
  // them (register commands left out).
  std::vector<sim::Bytes> requestsTo(std::uint8_t index) const {
    std::vector<sim::Bytes> out;
    for (const auto& report : receiver_->received())
      if (report.size() >= 4 && report[1] == index && report[2] < 0x80) out.push_back(report);
    return out;
  }

 private:
  std::shared_ptr<sim::SimulatedReceiver> receiver_;
  runloop::AsioRunLoop loop_{runloop::AsioRunLoop::WhenIdle::kKeepRunning};
  std::thread loopThread_;
  std::unique_ptr<sim::SimulatedReceiverFolder> server_;
};

}  // namespace uls::testing
