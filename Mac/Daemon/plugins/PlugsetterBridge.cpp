#include "Mac/Daemon/plugins/PlugsetterBridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "Mac/Common/OtherAdditions/Task.h"
#include "Mac/Daemon/plugins/PlugsetterLine.h"
#include "Platform/ipc/LogText.h"

namespace {

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

struct PlugsetterBridge::Run {
  std::string name;
  std::uint32_t modelId = 0;
  std::vector<std::string> asked;  // as given, in order
  std::set<std::string> answered;  // lower case
  std::unique_ptr<corv::Task> task;
  runloop::SourceRef output;
  std::string pending;  // the part of a line read so far
  bool discarding = false;  // inside a line that grew too long
  bool finished = false;
};

PlugsetterBridge::PlugsetterBridge(runloop::RunLoop& loop, Programs programs, Deliver deliver, Log log)
    : loop_(loop), programs_(std::move(programs)), deliver_(std::move(deliver)), log_(std::move(log)) {}

PlugsetterBridge::~PlugsetterBridge() {
  *alive_ = false;
  for (auto& run : runs_)
    if (run->output) run->output->cancel();
}

std::vector<std::string> PlugsetterBridge::arguments(const std::vector<std::string>& guids, std::uint32_t modelId,
                                                     const std::string& notificationName) {
  std::vector<std::string> result;
  for (const std::string& guid : guids) {
    result.push_back("--install");
    result.push_back(guid);
  }
  char model[16];
  std::snprintf(model, sizeof model, "0x%x", static_cast<unsigned>(modelId));
  result.insert(result.end(), {"--modelId", model, "--notificationName", notificationName});
  return result;
}

std::vector<std::string> PlugsetterBridge::commandLine(const std::vector<std::string>& guids, std::uint32_t modelId,
                                                       const std::string& notificationName) const {
  std::vector<std::string> argv = {programs_.elevation, programs_.plugsetter};
  const auto rest = arguments(guids, modelId, notificationName);
  argv.insert(argv.end(), rest.begin(), rest.end());
  return argv;
}

void PlugsetterBridge::install(const std::vector<std::string>& guids, std::uint32_t modelId,
                               const std::string& notificationName) {
  auto owned = std::make_unique<Run>();
  Run& run = *owned;
  run.name = notificationName;
  run.modelId = modelId;
  run.asked = guids;
  runs_.push_back(std::move(owned));

  std::vector<std::string> argv = commandLine(guids, modelId, notificationName);
  const std::string program = argv.front();
  argv.erase(argv.begin());
  run.task = std::make_unique<corv::Task>(program, argv);
  run.task->setStandardOutputPipe(true);
  std::string error;
  if (!run.task->launch(&error)) {
    log(0, "the plug-in installer could not be started: " + error);
    // Its results come as those of a run that ended: later, on the loop, as always.
    loop_.perform([this, alive = std::weak_ptr<bool>(alive_), target = &run] {
      if (alive.expired()) return;
      finish(*target, "it could not be started");
    });
    return;
  }
  const int fd = run.task->standardOutputFd();
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  run.output = loop_.addFd(fd, runloop::kReadable | runloop::kHangup, [this, target = &run](unsigned) {
    readOutput(*target);
  });
  run.task->watchTermination(loop_, [this, target = &run](corv::Task& task) {
    const auto status = task.terminationStatus();
    finish(*target, "it ended with status " + (status ? std::to_string(*status) : std::string("unknown")));
  });
}

void PlugsetterBridge::readOutput(Run& run) {
  if (!run.task || run.task->standardOutputFd() < 0) return;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(run.task->standardOutputFd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The end of the output (or a read error): nothing more comes from this pipe.
      if ((n == 0 || errno != EAGAIN) && run.output) {
        run.output->cancel();
        run.output.reset();
      }
      return;
    }
    for (ssize_t i = 0; i < n; ++i) {
      const char c = buffer[i];
      if (c == '\n') {
        if (!run.discarding) takeLine(run, run.pending);
        run.pending.clear();
        run.discarding = false;
      } else if (!run.discarding) {
        run.pending.push_back(c);
        if (run.pending.size() > PlugsetterLine::kMaxLineBytes) {
          log(1, "-- a line of the plug-in installer over " + std::to_string(PlugsetterLine::kMaxLineBytes) +
                     " bytes dropped");
          run.pending.clear();
          run.discarding = true;
        }
      }
    }
  }
}

void PlugsetterBridge::takeLine(Run& run, const std::string& line) {
  if (run.finished) return;
  const auto result = PlugsetterLine::parse(line);
  if (!result) {
    log(3, "-- plug-in installer: " + ipc::quotedForLog(line));
    return;
  }
  if (result->name != run.name) {
    log(1, "-- a plug-in installer result under another name dropped: " + ipc::quotedForLog(result->name));
    return;
  }
  const std::string guid = lowered(result->userInfo.getString("PlugInGuid"));
  const bool asked = std::any_of(run.asked.begin(), run.asked.end(),
                                 [&](const std::string& g) { return lowered(g) == guid; });
  if (!asked || run.answered.count(guid)) {
    log(1, "-- a plug-in installer result for a plug-in not asked for, or answered, dropped: " +
               ipc::quotedForLog(result->userInfo.getString("PlugInGuid")));
    return;
  }
  run.answered.insert(guid);
  deliver_(run.name, result->userInfo);
}

void PlugsetterBridge::finish(Run& run, const std::string& why) {
  if (run.finished) return;
  // What the installer printed before it ended still counts.
  readOutput(run);
  if (!run.pending.empty() && !run.discarding) takeLine(run, run.pending);
  run.finished = true;
  if (run.output) {
    run.output->cancel();
    run.output.reset();
  }
  log(2, "-- the plug-in installer is done: " + why);
  for (const std::string& guid : run.asked) {
    if (run.answered.count(lowered(guid))) continue;
    run.answered.insert(lowered(guid));
    deliver_(run.name, plist::Dictionary{{"PlugInGuid", guid},
                                         {"PlugsetterResult", kFailedResult},
                                         {"modelId", static_cast<std::int64_t>(run.modelId)}});
  }
  // The run goes once its task's own callback has returned.
  loop_.perform([this, alive = std::weak_ptr<bool>(alive_), target = &run] {
    if (alive.expired()) return;
    runs_.remove_if([&](const std::unique_ptr<Run>& r) { return r.get() == target; });
  });
}

void PlugsetterBridge::log(int level, const std::string& line) const {
  if (log_) log_(level, line);
}
