/*
 * Turns a text stream of one JSON value per line into a FingerScript. ParseFingerScript splits the
 * lines, takes the two script-wide settings itself and gives the other non-blank lines to
 * ReadFrame, which fills one frame from each. Parsing stops at the first line it refuses; frames
 * read before it stay in script.
 */
#include "CrossPlatform/GestureLibrary/replay/FingerScript.h"

#include <cstdint>

#include <nlohmann/json.hpp>

namespace gesture::replay {

namespace {

bool ReadFrame(const nlohmann::json& j, ScriptFrame& frame, std::string& problem) {
    // A whole number without a sign is required: 16 passes, -1 and 16.0 do not.
    if (!j.is_object() || !j.contains("time") || !j["time"].is_number_unsigned()) {
        problem = "a frame needs a non-negative integer \"time\"";
        return false;
    }
    frame.timeMs = j["time"].get<uint64_t>();
    frame.click = j.value("click", false);
    frame.lifted = j.value("lifted", false);
    frame.moving = j.value("moving", false);
    if (j.contains("mouse")) {
        const auto& m = j["mouse"];
        if (!m.is_array() || m.size() != 2 || !m[0].is_number_integer() || !m[1].is_number_integer()) {
            problem = "\"mouse\" is [dx, dy]";
            return false;
        }
        frame.mouseDx = m[0].get<int>();
        frame.mouseDy = m[1].get<int>();
    }
    if (j.contains("set")) {
        if (!j["set"].is_object()) {
            problem = "\"set\" is an object of property names and values";
            return false;
        }
        // The library keeps object keys sorted, so settings are stored and later applied in name
        // order, not in the order written.
        for (const auto& [name, value] : j["set"].items()) {
            if (!value.is_number() && !value.is_boolean()) {
                problem = "the value of \"" + name + "\" is not a number or a bool";
                return false;
            }
            frame.settings.push_back({name, value.is_boolean() ? (value.get<bool>() ? 1.0 : 0.0) : value.get<double>()});
        }
    }
    // A missing "fingers" gives an empty list, so such a frame is valid and means nothing touches.
    for (const auto& f : j.value("fingers", nlohmann::json::array())) {
        ScriptFinger finger;
        if (!f.is_object() || !f.contains("id") || !f["id"].is_number_integer() || !f.contains("x") ||
            !f["x"].is_number() || !f.contains("y") || !f["y"].is_number()) {
            problem = "a finger needs \"id\", \"x\" and \"y\"";
            return false;
        }
        finger.id = f["id"].get<int>();
        finger.x = f["x"].get<double>();
        finger.y = f["y"].get<double>();
        finger.w = f.value("w", 6.0);
        finger.h = f.value("h", 6.0);
        frame.fingers.push_back(finger);
    }
    return true;
}

} // namespace

bool ParseFingerScript(std::istream& in, FingerScript& script, std::string& error) {
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank lines are skipped, so the number in a message matches the line in
        // the file.
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // With exceptions off, bad JSON comes back as a discarded value instead of a throw.
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            error = "line " + std::to_string(number) + ": not JSON";
            return false;
        }
        if (j.is_object() && j.contains("device_clock")) {
            // The type test comes first so that get reads a number; 4294967295 passes and
            // 4294967296 is refused. An object with this key is not read as a frame, wherever it
            // stands in the script.
            if (!j["device_clock"].is_number_unsigned() || j["device_clock"].get<uint64_t>() > UINT32_MAX) {
                error = "line " + std::to_string(number) + ": \"device_clock\" is a 32-bit unsigned number";
                return false;
            }
            script.deviceClockStart = j["device_clock"].get<uint32_t>();
            continue;
        }
        if (j.is_object() && j.contains("agent_callbacks")) {
            // Anything but true reads as false, without an error.
            script.agentCallbacks = j["agent_callbacks"].is_boolean() && j["agent_callbacks"].get<bool>();
            continue;
        }
        ScriptFrame frame;
        std::string problem;
        if (!ReadFrame(j, frame, problem)) {
            error = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        script.frames.push_back(std::move(frame));
    }
    return true;
}

} // namespace gesture::replay
