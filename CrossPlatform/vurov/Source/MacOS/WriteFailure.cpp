#include "CrossPlatform/vurov/Source/MacOS/WriteFailure.h"

#include <array>
#include <utility>

namespace vurov {
namespace {

using hid::IoResult;

constexpr std::array<std::pair<IoResult, WriteFailureKind>, 9> kClasses{{
    {IoResult::NotReady, WriteFailureKind::Spurious},
    {IoResult::Aborted, WriteFailureKind::Spurious},
    {IoResult::NotResponding, WriteFailureKind::Spurious},
    {IoResult::PipeStalled, WriteFailureKind::Spurious},
    {IoResult::GeneralError, WriteFailureKind::AccessDenied},
    {IoResult::ExclusiveAccess, WriteFailureKind::AccessDenied},
    {IoResult::IoError, WriteFailureKind::AccessDenied},
    {IoResult::NotOpen, WriteFailureKind::AccessDenied},
    {IoResult::NotPermitted, WriteFailureKind::AccessDenied},
}};

}  // namespace

WriteFailure classifyWriteFailure(hid::IoResult result) {
  for (const auto& [r, kind] : kClasses) {
    if (r != result) continue;
    return {kind, kind == WriteFailureKind::Spurious ? ErrorCode::SpuriousWriteError : ErrorCode::NotConnected};
  }
  return {WriteFailureKind::Unexpected, ErrorCode::WriteError};
}

}  // namespace vurov
