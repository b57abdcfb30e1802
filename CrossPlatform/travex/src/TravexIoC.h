#pragma once
// The feature's services in the container: the facade and the job manager, one each per
// container context (so two computers in one process, as tests run them, each have their
// own), and a new switch zone per request.

namespace corvane::travex::IoC {

// Registers the feature's factories in the current context; a registration made before
// (a test's) is kept. Every user calls it before it resolves one of the feature's types.
void EnsurePlatformRegistered();

}  // namespace corvane::travex::IoC
