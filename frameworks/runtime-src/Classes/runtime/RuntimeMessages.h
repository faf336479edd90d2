#pragma once
// Start-up registration of the runtime file-transfer messages.

namespace runtime {

// Checks the protobuf runtime against the generated code and makes both default instances. Runs
// once however often it is reached; it also runs during static initialisation of any program
// that links this unit.
void registerRuntimeMessages();
bool runtimeMessagesRegistered();

}  // namespace runtime
