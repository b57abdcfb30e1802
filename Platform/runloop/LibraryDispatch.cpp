/*
 * Counts dispatches per thread, so inside() stays true until the outermost one is destroyed.
 */
#include "Platform/runloop/LibraryDispatch.h"

namespace runloop {
namespace {
thread_local int tl_depth = 0;
}  // namespace

LibraryDispatch::LibraryDispatch() { ++tl_depth; }
LibraryDispatch::~LibraryDispatch() { --tl_depth; }
bool LibraryDispatch::inside() { return tl_depth > 0; }

}  // namespace runloop
