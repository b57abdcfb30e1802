#include "Platform/desktop/GlibContextPump.h"

#include <glib.h>

#include <algorithm>

namespace {
// Readiness on the loop's terms for a GLib poll record's events.
unsigned loopEvents(unsigned short events) {
  unsigned out = 0;
  if (events & (G_IO_IN | G_IO_PRI)) out |= runloop::kReadable;
  if (events & G_IO_OUT) out |= runloop::kWritable;
  return out;
}
// Enough rounds to drain sources that make others ready, without spinning forever.
constexpr int kMaxRounds = 64;
}  // namespace

// Ownerless polling: a source attached from any thread, this one too, wakes the context's
// descriptor, so the loop sees work that arrives while nobody iterates the context.
GlibContextPump::GlibContextPump(runloop::RunLoop& loop)
    : loop_(loop), context_(g_main_context_new_with_flags(G_MAIN_CONTEXT_FLAGS_OWNERLESS_POLLING)) {
  pump();
}

GlibContextPump::~GlibContextPump() {
  for (auto& watch : watches_) watch.source->cancel();
  g_main_context_unref(context_);
}

GlibContextPump::Scope::Scope(const GlibContextPump& pump) : context_(pump.context()) {
  g_main_context_push_thread_default(context_);
}
GlibContextPump::Scope::~Scope() { g_main_context_pop_thread_default(context_); }

void GlibContextPump::pump() {
  if (!g_main_context_acquire(context_)) return;  // another thread runs it
  std::vector<GPollFD> fds(8);
  gint count = 0;
  for (int round = 0; round < kMaxRounds; ++round) {
    gint priority = 0, timeout = 0;
    g_main_context_prepare(context_, &priority);
    while ((count = g_main_context_query(context_, priority, &timeout, fds.data(), static_cast<gint>(fds.size()))) >
           static_cast<gint>(fds.size()))
      fds.resize(static_cast<std::size_t>(count));
    for (gint i = 0; i < count; ++i) fds[i].revents = 0;
    g_poll(fds.data(), static_cast<guint>(count), 0);
    const bool ready = g_main_context_check(context_, priority, fds.data(), count);
    if (ready) g_main_context_dispatch(context_);
    if (!ready) break;
  }
  g_main_context_release(context_);

  // Watch exactly the descriptors the context polls now.
  std::vector<Watch> kept;
  for (auto& watch : watches_) {
    const bool still = std::any_of(fds.begin(), fds.begin() + count,
                                   [&](const GPollFD& fd) { return fd.fd == watch.fd && fd.events == watch.events; });
    if (still) {
      kept.push_back(std::move(watch));
    } else {
      watch.source->cancel();
    }
  }
  for (gint i = 0; i < count; ++i) {
    const GPollFD& fd = fds[i];
    const bool known = std::any_of(kept.begin(), kept.end(),
                                   [&](const Watch& watch) { return watch.fd == fd.fd && watch.events == fd.events; });
    if (known || loopEvents(fd.events) == 0) continue;
    kept.push_back({fd.fd, fd.events, loop_.addFd(fd.fd, loopEvents(fd.events), [this](unsigned) { pump(); })});
  }
  watches_ = std::move(kept);
}
