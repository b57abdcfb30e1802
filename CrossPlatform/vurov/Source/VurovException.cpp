#include "CrossPlatform/vurov/Source/VurovException.h"

#include <iterator>

namespace vurov {
namespace {

using Creator = std::exception_ptr (*)(const char* text, unsigned long sys);

template <class Typed>
std::exception_ptr make_typed(const char* text, unsigned long sys) {
  return std::make_exception_ptr(Typed(text, sys));
}

// Indexed by code; no entry for Success.
constexpr Creator kTypedCreators[] = {
    nullptr,
#define VUROV_SUCCESS_CODE(name, value)
#define VUROV_ERROR_CODE(name, value) &make_typed<VurovException##name>,
#include "CrossPlatform/vurov/Source/ErrorCodes.def"
#undef VUROV_ERROR_CODE
};
static_assert(std::size(kTypedCreators) == kErrorCodeCount);

struct ExecutorErrorMapping {
  executor_errc from;
  ErrorCode to;
};
constexpr ExecutorErrorMapping kExecutorErrorCodes[] = {
    {executor_errc::capture_expired, ErrorCode::CaptureExpired},
    {executor_errc::invalid_executor, ErrorCode::InvalidExecutor},
    {executor_errc::job_queue_stopped, ErrorCode::JobQueueStopped},
};

}  // namespace

VurovException::VurovException(ErrorCode code, const char* text, unsigned long sys)
    : VurovException(ErrorStatus(code, text, sys)) {}

VurovException::VurovException(ErrorStatus status)
    : std::runtime_error("VurovException" + status.what()), status_(std::move(status)) {}

bool VurovException::extract() const { return status_.extract(); }

void VurovException::extract(const executor_error& error) {
  for (const auto& mapping : kExecutorErrorCodes) {
    if (mapping.from == error.code()) {
      errcode = mapping.to;
      errcode_str = nullptr;
      errcode_sys = 0;
      return;
    }
  }
  errcode = ErrorCode::Failure;
  errcode_str = "unexpected executor_errc value";
  errcode_sys = static_cast<uint64_t>(static_cast<int>(error.code()));
}

VurovException VurovException::capture() {
  return VurovException(ErrorStatus(errcode, errcode_str, errcode_sys));
}

std::exception_ptr VurovExceptionFactory::create(ErrorStatus status) {
  int code = static_cast<int>(status.code());
  if (code >= 1 && code < kErrorCodeCount) {
    return kTypedCreators[code](status.str(), static_cast<unsigned long>(status.sys()));
  }
  return std::make_exception_ptr(VurovException(std::move(status)));
}

}  // namespace vurov
