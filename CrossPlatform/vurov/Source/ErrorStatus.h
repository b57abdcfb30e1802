#pragma once
// A failure as a small copyable record, and the calling thread's last error.

#include <cstdint>
#include <exception>
#include <string>

#include "CrossPlatform/vurov/Source/ErrorCode.h"

namespace vurov {

class ErrorStatus {
 public:
  ErrorStatus() = default;
  ErrorStatus(ErrorCode code, const char* text = nullptr, uint64_t sys = 0,
              std::exception_ptr held = nullptr)
      : code_(code), text_(text), sys_(sys), held_(std::move(held)) {}

  // Code, text and system code; those of de_except() when an exception is held.
  ErrorCode code() const;
  const char* str() const;
  uint64_t sys() const;
  std::exception_ptr held_exception() const { return held_; }

  // The status with its held exception resolved into code, text and system code.
  ErrorStatus de_except() const;

  // "<name>[, <text>][, sys <n>]", or the held standard exception's what().
  std::string what() const;

  // Copies the status into the thread's last error; true exactly for a plain Success.
  bool extract() const;

 private:
  ErrorCode code_ = ErrorCode::Success;
  const char* text_ = nullptr;  // not owned: literals and process-long texts only
  uint64_t sys_ = 0;
  std::exception_ptr held_;
};

// The calling thread's last error.
inline thread_local ErrorCode errcode = ErrorCode::Success;
inline thread_local const char* errcode_str = nullptr;
inline thread_local uint64_t errcode_sys = 0;

// Resets the last error to Success, no text, system code 0.
inline void clear_last_error() {
  errcode = ErrorCode::Success;
  errcode_str = nullptr;
  errcode_sys = 0;
}

// The text of the last error ("Success" when nothing failed).
std::string errstring();

}  // namespace vurov
