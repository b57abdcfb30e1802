#pragma once
// Decides whether a touch mouse has moved recently: motion longer than an
// amount keeps the filter active for a duration.

#include <cstdint>
#include <string>

namespace gesture {

struct CMouseMotionFilter {
    explicit CMouseMotionFilter(std::string filterName) : name(std::move(filterName)) {}

    // Records the time of a motion longer than the amount.
    void OnMotion(double length, uint64_t time) {
        if (length > amount) lastMotionTime = time;
    }
    // Refreshes and answers the verdict at the given time.
    bool Update(uint64_t time) {
        active = (time - lastMotionTime) < duration;
        return active;
    }

    uint64_t lastMotionTime = 0;
    bool active = false;
    double amount = 0.0;
    uint64_t duration = 0;
    std::string name;
};

} // namespace gesture
