// ThreadSanitizer cannot see the reference count of a std::exception_ptr: libstdc++
// changes it in code that is not instrumented. An exception that a future carries from
// the job queue's thread to a waiting caller is then freed by whichever thread drops the
// last reference, and TSan reports the free against the caller's earlier reading of the
// exception, which the (unseen) atomic count orders. Only that free is suppressed.
extern "C" const char* __tsan_default_suppressions() {
  return "race:std::__exception_ptr::exception_ptr::_M_release\n";
}
