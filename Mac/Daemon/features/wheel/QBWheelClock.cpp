/*
 * Answers the wheel clock's reading from the shared up-time query.
 */
#include "Mac/Daemon/features/wheel/QBWheelClock.h"

#include "Mac/Common/OtherAdditions/SystemQueries.h"

std::uint64_t SystemWheelClock::upTimeInNanoSeconds() const { return corv::upTimeInNanoSeconds(); }
