#pragma once
// Name tables of the gesture library's enumerations, used by traces and hosts.

#include <cstdint>

namespace gesture {

const char* GestureNameOf(uint32_t gestureId);
const char* GestureStatusNameOf(uint32_t status);
const char* GestureDirectionNameOf(uint32_t direction);
const char* ProductNameOf(uint32_t productId);
const char* FailureTextOf(uint32_t failure);

} // namespace gesture
