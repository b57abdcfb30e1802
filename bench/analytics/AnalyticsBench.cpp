// The analytics pipe: from an engine write to the line's arrival in the client (p50, p99),
// against the floors of the same pipe written directly and from a serial queue; and lines per second from
// ulsclient's standard input into its events file, against cat writing the same lines to
// a file.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "CORVAnalytics/CORVAnalyticsEngine.h"
#include "CORVAnalytics/EventLine.h"
#include "Platform/runloop/SerialQueue.h"
#include "ulsclient/tests/ChildProcess.h"

// Measures write-to-read latency and bulk line throughput of the analytics pipe. The three latency
// benchmarks share one shape: make a FIFO, name it in the environment, start the echo child, open
// the read end, then send one event at a time and block until its line comes back. They differ in
// what lies before the pipe: the whole engine, nothing, or one queue hop. The two throughput
// benchmarks instead feed one prebuilt text to a new process per iteration and check its exit
// status.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct TempFolder {
  TempFolder() {
    char pattern[] = "/tmp/corv-analytics-bench-XXXXXX";
    path = ::mkdtemp(pattern);
  }
  // Removes the folder with whatever the children wrote in it, so objects that use the folder are
  // declared after it and destroyed first.
  ~TempFolder() { std::filesystem::remove_all(path); }
  std::filesystem::path path;
};

// Reads the FIFO line by line.
class FifoLines {
 public:
  explicit FifoLines(int fd) : fd_(fd) {}
  // Drops one line from the buffer, reading more until a newline is there. Bytes past the newline
  // stay for the next call, so two lines arriving in one read satisfy two calls. False on end of
  // file or a read error.
  bool next() {
    for (;;) {
      if (auto end = buffer_.find('\n'); end != std::string::npos) {
        buffer_.erase(0, end + 1);
        return true;
      }
      char block[65536];
      ssize_t n = ::read(fd_, block, sizeof block);
      if (n <= 0) return false;
      buffer_.append(block, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  std::string buffer_;
};

void reportPercentiles(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["p50_us"] = micros[micros.size() / 2];
  // The samples are sorted by now, so a percentile is an index: 20000 samples give 10000 for p50
  // and 20000 * 99 / 100 = 19800 for p99.
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

const plist::Dictionary kEvent{{"evcat", "device"}, {"evname", "arrival"}, {"evdata", "made-up-mouse"},
                               {"extra", plist::Value::dict({{"serial", "0000-FAKE"}})}};

void EngineWriteToLineRead(benchmark::State& state) {
  TempFolder folder;
  auto fifo = folder.path / "lines";
  ::mkfifo(fifo.c_str(), 0600);
  ::setenv("CORV_BENCH_ECHO_FIFO", fifo.c_str(), 1);
  auto engine = corv::CORVAnalyticsEngine::initWithApplication("Corv Probe", "10", "2", "35",
                                                               {CORV_LINE_ECHO, {}, nullptr});
  // Opening a FIFO to read blocks until a writer opens it, and the echo child's own open waits for
  // this one. The child must therefore be started first, with the variable already set.
  int in = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  FifoLines lines(in);
  std::vector<double> micros;
  for (auto _ : state) {
    auto start = Clock::now();
    engine->addEventWithDictionary(kEvent);
    // Waiting here keeps one event in flight, so a sample holds no time spent queued behind
    // earlier events.
    if (!lines.next()) state.SkipWithError("the client went away");
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  reportPercentiles(state, micros);
  engine->closeAnalytics();
  // The read end stays open until the writes are done; the child writing to a FIFO without a
  // reader would get SIGPIPE.
  engine->waitForWrites();
  ::close(in);
}

// The floor: the same line written straight into the same kind of child's input pipe.
void DirectPipeWriteToLineRead(benchmark::State& state) {
  TempFolder folder;
  auto fifo = folder.path / "lines";
  ::mkfifo(fifo.c_str(), 0600);
  ::setenv("CORV_BENCH_ECHO_FIFO", fifo.c_str(), 1);
  uls::testing::ChildProcess child(CORV_LINE_ECHO, {}, {});
  int in = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  FifoLines lines(in);
  // Built before the loop, so the samples leave out the cost of formatting the event, which the
  // engine's samples include.
  std::string line = *corv::eventLine(corv::eventLinePrefix("Corv Probe", "10", "2", "35"), kEvent);
  std::vector<double> micros;
  for (auto _ : state) {
    auto start = Clock::now();
    child.write(line);
    if (!lines.next()) state.SkipWithError("the child went away");
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  reportPercentiles(state, micros);
  child.closeInput();
  ::close(in);
}

// The floor with the engine's one thread hand-off: the prebuilt line written to the pipe
// from a serial queue.
void QueuedPipeWriteToLineRead(benchmark::State& state) {
  TempFolder folder;
  auto fifo = folder.path / "lines";
  ::mkfifo(fifo.c_str(), 0600);
  ::setenv("CORV_BENCH_ECHO_FIFO", fifo.c_str(), 1);
  uls::testing::ChildProcess child(CORV_LINE_ECHO, {}, {});
  int in = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
  FifoLines lines(in);
  std::string line = *corv::eventLine(corv::eventLinePrefix("Corv Probe", "10", "2", "35"), kEvent);
  runloop::SerialQueue queue("bench-queue");
  std::vector<double> micros;
  for (auto _ : state) {
    auto start = Clock::now();
    queue.async([&child, &line] { child.write(line); });
    if (!lines.next()) state.SkipWithError("the child went away");
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  reportPercentiles(state, micros);
  // The line can arrive before the queued write has returned. An empty synchronous block waits for
  // it, so the input is not closed under a running write and the captured references stay valid.
  queue.sync([] {});
  child.closeInput();
  ::close(in);
}

std::string eventLines(int count) {
  std::string prefix = corv::eventLinePrefix("Corv Probe", "10", "2", "35");
  std::string text;
  for (int i = 0; i < count; ++i) text += *corv::eventLine(prefix, kEvent);
  return text;
}

constexpr int kLines = 50000;

void UlsclientStdinToEventsFile(benchmark::State& state) {
  // A child that exits early then makes the write fail, where the signal would end the whole
  // benchmark process.
  std::signal(SIGPIPE, SIG_IGN);
  std::string input = eventLines(kLines);
  for (auto _ : state) {
    state.PauseTiming();
    TempFolder folder;
    state.ResumeTiming();
    // Starting the process is part of the measured time, as it is for cat below. The new data
    // folder keeps one iteration's events out of the next.
    uls::testing::ChildProcess client(CORV_ULSCLIENT, {}, {{"XDG_DATA_HOME", folder.path.string()}});
    if (client.finish(input).status != 0) state.SkipWithError("ulsclient failed");
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

// The floor: cat copying the same lines from its standard input into a file.
void CatStdinToFile(benchmark::State& state) {
  std::signal(SIGPIPE, SIG_IGN);
  std::string input = eventLines(kLines);
  for (auto _ : state) {
    state.PauseTiming();
    TempFolder folder;
    state.ResumeTiming();
    // The shell takes the argument after the command string as $0, so the path needs no quoting of
    // its own. With exec, cat replaces the shell and its status is the one checked.
    uls::testing::ChildProcess cat("/bin/sh", {"-c", "exec cat > \"$0\"", (folder.path / "events").string()}, {});
    if (cat.finish(input).status != 0) state.SkipWithError("cat failed");
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}

}  // namespace

// Real time, because this thread mostly sleeps in read while other threads and processes work. The
// fixed count gives all three latency benchmarks equally many samples.
BENCHMARK(EngineWriteToLineRead)->UseRealTime()->Iterations(20000);
BENCHMARK(DirectPipeWriteToLineRead)->UseRealTime()->Iterations(20000);
BENCHMARK(QueuedPipeWriteToLineRead)->UseRealTime()->Iterations(20000);
BENCHMARK(UlsclientStdinToEventsFile)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CatStdinToFile)->UseRealTime()->Unit(benchmark::kMillisecond);
