#include "ulsclient/Tunables.h"

#include <algorithm>
#include <cstdlib>

#include "ulsclient/Seams.h"

namespace uls {

std::atomic<std::uint64_t> MAXLINEBUF{0};
std::atomic<std::uint64_t> MAXPAUSESECONDS{0};
std::atomic<std::uint64_t> MAXLASTUPLOADSECONDS{0};
std::atomic<std::uint64_t> MINUPLOADSIZE{0};
std::atomic<std::uint64_t> TIMEOUTSHUTDOWNSECONDS{0};
std::atomic<std::uint64_t> PHONEHOMESECONDS{0};

const TunableRow kTunableRows[6] = {
    {"MaxLineBuf", &MAXLINEBUF, "30"},
    {"MaxPauseSeconds", &MAXPAUSESECONDS, "7200"},
    {"MaxLastUploadSeconds", &MAXLASTUPLOADSECONDS, "43200"},
    {"MinUploadSize", &MINUPLOADSIZE, "1048576"},
    {"TimeoutShutdownSeconds", &TIMEOUTSHUTDOWNSECONDS, "600"},
    {"PhoneHomeSeconds", &PHONEHOMESECONDS, "43200"},
};

void setDefaultTunables() {
  for (const TunableRow& row : kTunableRows) *row.tunable = std::strtoull(row.fallback, nullptr, 10);
  clampTunables();
}

void clampTunables() {
  MAXLINEBUF = std::clamp<std::uint64_t>(MAXLINEBUF, kMinLineBuf, kMaxLineBuf);
  MAXLASTUPLOADSECONDS = std::max<std::uint64_t>(MAXLASTUPLOADSECONDS, kMinLastUploadSeconds);
  PHONEHOMESECONDS = std::max<std::uint64_t>(PHONEHOMESECONDS, kMinPhoneHomeSeconds);
}

namespace {

// value + delta, never below `floor` (the tunables are unsigned).
std::uint64_t shifted(std::uint64_t value, std::int64_t delta, std::uint64_t floor) {
  if (delta < 0 && value < floor + static_cast<std::uint64_t>(-delta)) return floor;
  return value + delta;
}

}  // namespace

void applyTunableJitter() {
  std::int64_t r1 = seams().random() % 100;
  MAXLASTUPLOADSECONDS = shifted(MAXLASTUPLOADSECONDS, (600 * r1 - 30000) / 100, kMinLastUploadSeconds);
  std::int64_t r2 = seams().random() % 100;
  MINUPLOADSIZE = shifted(MINUPLOADSIZE, (2000 * r2 - 100000) / 100, 0);
}

void resetTunables() {
  for (auto* t : {&MAXLINEBUF, &MAXPAUSESECONDS, &MAXLASTUPLOADSECONDS, &MINUPLOADSIZE, &TIMEOUTSHUTDOWNSECONDS,
                  &PHONEHOMESECONDS})
    *t = 0;
}

}  // namespace uls
