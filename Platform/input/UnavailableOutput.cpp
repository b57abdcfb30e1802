/*
 * Builds a queue over a sink that drops its frames; the loop is declared before the queue, so it
 * outlives it.
 */
#include "Platform/input/UnavailableOutput.h"

#include <memory>

#include "Platform/input/UinputSink.h"

namespace input {

UnavailableOutput::UnavailableOutput(const std::string& reason)
    : queue_(loop_, std::make_unique<UnavailableSink>(reason)) {}

}  // namespace input
