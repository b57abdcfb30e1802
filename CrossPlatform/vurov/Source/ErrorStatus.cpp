#include "CrossPlatform/vurov/Source/ErrorStatus.h"

#include "CrossPlatform/vurov/Source/VurovException.h"

namespace vurov {

ErrorCode ErrorStatus::code() const { return held_ ? de_except().code() : code_; }
const char* ErrorStatus::str() const { return held_ ? de_except().str() : text_; }
uint64_t ErrorStatus::sys() const { return held_ ? de_except().sys() : sys_; }

ErrorStatus ErrorStatus::de_except() const {
  if (!held_) return *this;
  try {
    std::rethrow_exception(held_);
  } catch (const executor_error& error) {
    VurovException::extract(error);
    return ErrorStatus(errcode, errcode_str, errcode_sys);
  } catch (const VurovException& exception) {
    return exception.status();
  }
}

std::string ErrorStatus::what() const {
  if (held_) {
    try {
      std::rethrow_exception(held_);
    } catch (const std::exception& exception) {
      return exception.what();
    }
  }
  std::string text = error_code_name(code_);
  if (text_ != nullptr) {
    text += ", ";
    text += text_;
  }
  if (sys_ != 0) {
    text += ", sys ";
    text += std::to_string(sys_);
  }
  return text;
}

bool ErrorStatus::extract() const {
  if (!held_) {
    errcode = code_;
    errcode_str = text_;
    errcode_sys = sys_;
    return code_ == ErrorCode::Success;
  }
  ErrorStatus resolved = de_except();
  ErrorCode code = resolved.code();
  const char* text = resolved.str();
  uint64_t sys = resolved.sys();
  errcode = code;
  errcode_str = text;
  errcode_sys = sys;
  return false;
}

std::string errstring() { return ErrorStatus(errcode, errcode_str, errcode_sys).what(); }

}  // namespace vurov
