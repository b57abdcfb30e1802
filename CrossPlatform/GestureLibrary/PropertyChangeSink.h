#pragma once
// Receives the changes of the engine properties it registered for.

#include "CrossPlatform/GestureLibrary/SEngineProperty.h"

namespace gesture {

class PropertyChangeSink {
public:
    virtual ~PropertyChangeSink() = default;
    virtual void OnPropertyChange(const SEngineProperty& property) = 0;
};

} // namespace gesture
