#pragma once
// A host-owned character buffer that an engine appends its trace to.

#include <cstddef>

namespace gesture {

struct GeFixedString {
    char* chars = nullptr;
    size_t capacity = 0;
    size_t length = 0;
};

} // namespace gesture
