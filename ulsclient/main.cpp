// ulsclient: reads the analytics pipe of one application on standard input, keeps its
// events in the user's events file and uploads them.
//
// A test build (CORV_ULSCLIENT_TEST_BUILD) also takes, from its environment, another
// settings file (CORV_ULSCLIENT_TEST_CONF, which may be the user's) and the CA
// certificates to trust (CORV_ULSCLIENT_TEST_CA_FILE), and takes SIGUSR1 as its 12-hour
// upload timer running out. The installed program does none of this.

#include <pthread.h>
#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "CrossPlatform/vurov/Source/CVurov.h"
#include "CrossPlatform/vurov/Source/MacOS/HidBackendOfEnvironment.h"
#include "ulsclient/Client.h"
#include "ulsclient/ClientParts.h"
#include "ulsclient/ClientSettings.h"
#include "ulsclient/ClientState.h"
#include "ulsclient/Debug.h"
#include "ulsclient/EventQueue.h"
#include "ulsclient/Registry.h"
#include "ulsclient/Seams.h"
#include "ulsclient/SystemData.h"
#include "ulsclient/Tunables.h"

namespace {

uls::ClientSettings settingsOfThisRun() {
  uls::ClientSettings settings = uls::installedClientSettings();
#ifdef CORV_ULSCLIENT_TEST_BUILD
  if (const char* conf = std::getenv("CORV_ULSCLIENT_TEST_CONF"); conf && *conf)
    settings = uls::readClientSettings(conf, false);
  if (const char* ca = std::getenv("CORV_ULSCLIENT_TEST_CA_FILE"); ca && *ca) settings.caFile = ca;
#endif
  return settings;
}

#ifdef CORV_ULSCLIENT_TEST_BUILD
// SIGUSR1, blocked in every thread (before any other is started) and taken by a thread of
// its own, runs the upload timer of a queue out; SIGUSR2, sent to that thread alone, ends
// it.
sigset_t blockUploadTimerSignal() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGUSR1);
  sigaddset(&signals, SIGUSR2);
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return signals;
}

// The thread that takes the timer's signal for `queue`; it ends before the queue goes.
class UploadTimerSignal {
 public:
  UploadTimerSignal(const sigset_t& signals, uls::EventQueue& queue)
      : thread_([signals, &queue] {
          for (int taken = 0;;) {
            if (::sigwait(&signals, &taken) != 0) continue;
            if (taken == SIGUSR2) return;
            if (taken == SIGUSR1) queue.runOutUploadTimer();
          }
        }) {}
  ~UploadTimerSignal() {
    ::pthread_kill(thread_.native_handle(), SIGUSR2);
    thread_.join();
  }
  UploadTimerSignal(const UploadTimerSignal&) = delete;
  UploadTimerSignal& operator=(const UploadTimerSignal&) = delete;

 private:
  std::thread thread_;
};
#endif

}  // namespace

int main(int argc, char** argv) {
  // A parent that has gone makes a write to standard output fail, not end the client.
  std::signal(SIGPIPE, SIG_IGN);
#ifdef CORV_ULSCLIENT_TEST_BUILD
  const sigset_t uploadTimerSignal = blockUploadTimerSignal();
#endif
  // The settings of this run, handed to every part of the client that talks to the host.
  const uls::ClientSettings settings = settingsOfThisRun();
  // The client's own device library, on the HID back end its environment asks for; its
  // requests carry an id of their own, so that the agent's never take its answers.
  const vurov::EnvironmentHidBackend hidBackend = vurov::HidBackendOfEnvironment();
  vurov::CVurov library(hidBackend.backend());
  library.swid(settings.swid);
  // The client's parts, each made with the ones it uses.
  uls::DebugStream debug;
  const uls::Seams seams = uls::machineSeams(library);
  uls::Tunables tunables;
  uls::ClientState state;
  uls::EventQueue queue(tunables, seams, debug);
  uls::Registry registry(seams, tunables, state, queue, debug);
  uls::SystemData systemData(seams, registry, debug);
  const uls::ClientParts client{settings, debug, seams, tunables, state, queue, registry, systemData};
#ifdef CORV_ULSCLIENT_TEST_BUILD
  const UploadTimerSignal uploadTimer(uploadTimerSignal, queue);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  const int status = uls::runClient(args, std::cout, client);
  library.shutdown();
  return status;
}
