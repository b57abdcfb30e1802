#pragma once
// A finger script: JSON lines, one frame each, describing what touches a
// surface: time (ms), fingers (id, x, y in 0..1 of the surface with +y up,
// w, h), click, lifted, moving and mouse motion. An optional first line
// {"device_clock": n} starts the device's clock at n. A frame may carry
// "set": {"NAME": value, ...}: engine properties set before the frame. A
// first line {"agent_callbacks": true} makes the replay call the engine back
// as the agent does: an empty report when the smallest delay a frame's
// results request runs out before the next report.

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace gesture::replay {

struct ScriptFinger {
    int id = 0;
    double x = 0.0;
    double y = 0.0;
    double w = 6.0;
    double h = 6.0;
};

// An engine property given a value by a script; bools read as 0 or 1.
struct ScriptSetting {
    std::string name;
    double value = 0.0;
};

struct ScriptFrame {
    uint64_t timeMs = 0;
    std::vector<ScriptFinger> fingers;
    bool click = false;
    bool lifted = false;
    bool moving = false;
    int mouseDx = 0;
    int mouseDy = 0;
    std::vector<ScriptSetting> settings;
};

struct FingerScript {
    uint32_t deviceClockStart = 0;
    bool agentCallbacks = false;
    std::vector<ScriptFrame> frames;
};

// Answers false with a message naming the line on malformed input.
bool ParseFingerScript(std::istream& in, FingerScript& script, std::string& error);

} // namespace gesture::replay
