#pragma once
// Marks the calling thread as inside a library's dispatch of its callbacks (the bus
// library processing a message), through which the library holds locks of its own. Work
// that runs on a fiber of its own and outlives the callback starts from the loop, after the
// dispatch: started on the callback's stack it would take the library's locks again from
// another context of the same thread, while the context that holds them waits for it.

namespace runloop {

class LibraryDispatch {
 public:
  LibraryDispatch();
  ~LibraryDispatch();
  LibraryDispatch(const LibraryDispatch&) = delete;
  LibraryDispatch& operator=(const LibraryDispatch&) = delete;

  // Whether the calling thread is inside one now.
  static bool inside();
};

}  // namespace runloop
