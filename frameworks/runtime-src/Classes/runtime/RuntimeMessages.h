#pragma once
// Start-up registration of the runtime file-transfer messages.

#include <string>
#include <vector>

namespace runtime {

// Checks the protobuf runtime against the generated code and takes both default instances. Runs
// once however often it is reached. The application's start-up calls it: a registration left to
// static initialisation is dropped by the linker, since nothing else refers to this unit.
void registerRuntimeMessages();
// The type names of the registered messages; empty before the registration.
std::vector<std::string> registeredMessageTypes();

}  // namespace runtime
