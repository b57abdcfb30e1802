#pragma once
// Runs a private GLib main context on a run loop, the one it is made with: the context's
// poll descriptors are watched on the loop, and whatever is ready is dispatched there.
// Objects made while the context is the thread's default (see Scope) deliver their signals
// through it, so GSettings' changed signal reaches that loop without a GLib loop.

#include <memory>
#include <vector>

#include "Platform/runloop/RunLoop.h"

typedef struct _GMainContext GMainContext;

class GlibContextPump {
 public:
  // `loop` outlives the pump; make and end the pump on the loop's thread.
  explicit GlibContextPump(runloop::RunLoop& loop);
  ~GlibContextPump();
  GlibContextPump(const GlibContextPump&) = delete;
  GlibContextPump& operator=(const GlibContextPump&) = delete;

  GMainContext* context() const { return context_; }
  // Makes the context the calling thread's default while it lives.
  class Scope {
   public:
    explicit Scope(const GlibContextPump& pump);
    ~Scope();

   private:
    GMainContext* context_;
  };
  // Dispatches everything ready now and watches the context's descriptors again.
  void pump();

 private:
  runloop::RunLoop& loop_;
  GMainContext* context_;
  struct Watch {
    int fd;
    unsigned short events;
    runloop::SourceRef source;
  };
  std::vector<Watch> watches_;
};
