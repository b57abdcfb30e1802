/*
 * Builds the kit's errors from a format, an errno value or ready-made parts, renders them for the
 * log and asks the registered filters whether to report them. The public constructor starts the
 * location list with the place of the raise, and Report prints the list in order. The filters are
 * one process-wide list behind a mutex.
 */
#include "Platform/net/Exception.h"

#include "Platform/net/FormatText.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace net {
namespace {

struct Filters {
  std::mutex mutex;
  std::vector<std::shared_ptr<const Exception::Filter>> list;
};

Filters& TheFilters() {
  static Filters filters;
  return filters;
}

}  // namespace

void Exception::AddFilter(std::shared_ptr<const Filter> filter) {
  Filters& filters = TheFilters();
  std::lock_guard lock(filters.mutex);
  filters.list.push_back(std::move(filter));
}

bool Exception::FilterException(const Exception& exception) {
  // The filters run on a copy, outside the lock, so one that calls AddFilter does not deadlock.
  // With no filters the answer is true.
  std::vector<std::shared_ptr<const Filter>> list;
  {
    Filters& filters = TheFilters();
    std::lock_guard lock(filters.mutex);
    list = filters.list;
  }
  for (const auto& filter : list) {
    if (!filter->FilterException(exception)) return false;
  }
  return true;
}

Exception::Exception(Location where, int errorCode, std::string message)
    : errorCode_(errorCode), message_(std::move(message)) {
  locations_.push_back(std::move(where));
}

Exception Exception::Formatted(Location where, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatText(format, args);
  va_end(args);
  return Exception(std::move(where), kLayerError, std::move(text));
}

Exception Exception::FromErrno(Location where, int errorCode, const std::string& context) {
  return Exception(std::move(where), errorCode, context + ": " + std::strerror(errorCode));
}

Exception Exception::Rebuilt(int errorCode, std::string message, std::vector<Location> locations) {
  // The private default constructor adds no location, so the list is exactly the one passed in,
  // even an empty one.
  Exception e;
  e.errorCode_ = errorCode;
  e.message_ = std::move(message);
  e.locations_ = std::move(locations);
  return e;
}

std::string Exception::Report() const {
  std::string report = "Error " + std::to_string(errorCode_) + ": " + message_;
  for (const Location& at : locations_) {
    report += "\n  at " + at.file + ":" + std::to_string(at.line) + " " + at.function;
  }
  return report;
}

}  // namespace net
