#pragma once
// The record of platform calls this desktop cannot make: each is logged and kept in the
// bounded list of the latest recorded no-ops, which tests read.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Logs "<what>: not available on this desktop" under `tag` and records `what`; the
// record keeps the latest kMaxRecordedNoOps, oldest first.
inline constexpr std::size_t kMaxRecordedNoOps = 64;
void recordNoOp(const char* tag, std::string_view what);
std::vector<std::string> recordedNoOps();
void clearRecordedNoOps();
