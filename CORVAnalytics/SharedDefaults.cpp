/*
 * Maps suite names to defaults objects under one mutex, held while an object is made, so two
 * threads asking for a new suite get the same one. Entries are not erased, so the pointers stay
 * good while the process runs.
 */
#include "CORVAnalytics/SharedDefaults.h"

#include <syslog.h>

#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace corv {

defaults::UserDefaults* sharedDefaultsForSuite(const std::string& suite) {
  if (suite.empty()) return nullptr;
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<defaults::UserDefaults>> suites;
  std::lock_guard lock(mutex);
  if (auto it = suites.find(suite); it != suites.end()) return it->second.get();
  std::unique_ptr<defaults::UserDefaults> made;
  try {
    made = std::make_unique<defaults::UserDefaults>(suite);
  } catch (const std::exception&) {
    // Nothing is stored, so the next call for this name tries again.
    return nullptr;
  }
  syslog(LOG_INFO, "xxxxx = %s", plist::Value(made->dictionary()).describe().c_str());
  return suites.emplace(suite, std::move(made)).first->second.get();
}

}  // namespace corv
