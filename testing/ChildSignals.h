#pragma once
// Signals as the agent holds them while it starts a program (its termination signals
// blocked on the starting thread, SIGPIPE ignored), and what the signal probe
// (corv-signal-probe, CORV_SIGNAL_PROBE) says a program started then holds.

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "testing/Patience.h"

namespace corv::testing {

// The probe's lines of a program that holds no signal blocked and ignores none.
inline constexpr const char* kNoSignalHeld = "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n";

// For its lifetime: SIGTERM, SIGINT and SIGHUP blocked on the calling thread (and the
// threads it starts), SIGPIPE ignored in the process.
class AgentSignals {
 public:
  AgentSignals() {
    sigset_t termination;
    sigemptyset(&termination);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&termination, signal);
    pthread_sigmask(SIG_BLOCK, &termination, &mask_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &pipe_);
  }
  ~AgentSignals() {
    sigaction(SIGPIPE, &pipe_, nullptr);
    pthread_sigmask(SIG_SETMASK, &mask_, nullptr);
  }
  AgentSignals(const AgentSignals&) = delete;
  AgentSignals& operator=(const AgentSignals&) = delete;

 private:
  sigset_t mask_;
  struct sigaction pipe_ {};
};

// The lines the probe wrote to `file`, once it is there (bounded by the suite's patience).
inline std::optional<std::string> probeLines(const std::filesystem::path& file) {
  for (auto until = std::chrono::steady_clock::now() + patience(); !std::filesystem::exists(file);) {
    if (std::chrono::steady_clock::now() > until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace corv::testing
