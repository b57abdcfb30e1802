#pragma once
// The library's exception, with one derived class per error code, and the factory that
// builds the typed exception of a status.

#include <exception>
#include <stdexcept>

#include "CrossPlatform/vurov/Source/ErrorStatus.h"
#include "CrossPlatform/vurov/Source/ExecutorError.h"

namespace vurov {

class VurovException : public std::runtime_error {
 public:
  VurovException(ErrorCode code, const char* text = nullptr, unsigned long sys = 0);
  explicit VurovException(ErrorStatus status);

  ErrorStatus status() const { return status_; }
  // Stores the error in the calling thread's last error; true exactly for Success.
  bool extract() const;

  // Stores the code standing for an executor error in the calling thread's last error.
  static void extract(const executor_error& error);
  // A VurovException of the calling thread's last error.
  static VurovException capture();

 private:
  ErrorStatus status_;
};

// VurovExceptionFailure ... VurovExceptionPellppUnknownError: one class per failure code.
#define VUROV_ERROR_CODE(name, value)                                                   \
  class VurovException##name : public VurovException {                                 \
   public:                                                                              \
    explicit VurovException##name(const char* text = nullptr, unsigned long sys = 0)    \
        : VurovException(ErrorCode::name, text, sys) {}                                  \
  };
#define VUROV_SUCCESS_CODE(name, value)
#include "CrossPlatform/vurov/Source/ErrorCodes.def"

#undef VUROV_ERROR_CODE

class VurovExceptionFactory {
 public:
  // The typed exception of the status's code (1..106), or a plain VurovException.
  static std::exception_ptr create(ErrorStatus status);
};

}  // namespace vurov
