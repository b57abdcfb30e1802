#pragma once
// A boolean that keeps reading true for a hold time after it turns false.

#include <cstdint>
#include <string>

#include "CrossPlatform/GestureLibrary/Logger.h"

namespace gesture {

class TimedBool : public Logger {
public:
    TimedBool(GestureEngineImpl* engine, const char* name) : Logger(engine), m_name(name) {}

    // Time in ms; 0 means now.
    void SetValue(bool value, uint64_t time);
    TimedBool& operator=(bool value) {
        SetValue(value, 0);
        return *this;
    }
    bool Value(uint64_t time);
    void RemainsTrue(int milliseconds) { m_holdTime = milliseconds; }

private:
    static uint64_t Now();

    bool m_value = false;
    uint64_t m_downTransition = 0;
    int32_t m_holdTime = 0;
    std::string m_name;
};

} // namespace gesture
