// libstdc++ is not instrumented: ThreadSanitizer does not see the atomic reference count
// of an exception_ptr, and takes the release of a failed future's exception on a worker
// thread, after the waiting caller read it, for a race with that read. Linked into the
// tests whose futures fail across threads.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
  return "race:std::__exception_ptr::exception_ptr::_M_release\n";
}
#endif
