/*
 * Looks up log names of jobs in a fixed table and passes job bodies on to a run loop. Posting
 * makes no check of its own: whatever decides that a job is stale must be part of the body.
 */
#include "CrossPlatform/plugin_manager/src/HandOverJob.h"

#include <array>
#include <utility>

#include "CrossPlatform/plugin_manager/src/PluginLog.h"
#include "Platform/runloop/RunLoop.h"

namespace {

struct JobRow {
  HandOverJob job;
  const char* name;
};
constexpr std::array<JobRow, 7> kJobs = {{
    {HandOverJob::Registration, "registrationJob"},
    {HandOverJob::ToolChange, "toolChangeJob"},
    {HandOverJob::ToolUpdate, "toolUpdateJob"},
    {HandOverJob::GenericResponse, "genericResponseJob"},
    {HandOverJob::Disconnect, "disconnectJob"},
    {HandOverJob::PluginRemoval, "pluginRemovalJob"},
    {HandOverJob::Stop, "stopJob"},
}};

}  // namespace

const char* HandOverJobName(HandOverJob job) {
  for (const JobRow& row : kJobs)
    if (row.job == job) return row.name;
  // Reached only by a value without a row, so the log always gets a printable name.
  return "job";
}

void EnqRunLoopJob(runloop::RunLoop& loop, std::function<void()> body) { loop.perform(std::move(body)); }
