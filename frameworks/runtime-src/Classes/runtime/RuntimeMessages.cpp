#include "frameworks/runtime-src/Classes/runtime/RuntimeMessages.h"

#include <google/protobuf/stubs/common.h>

#include <atomic>
#include <mutex>

#include "frameworks/runtime-src/Classes/runtime/Protos.pb.h"

namespace runtime {

namespace {

std::once_flag registrationOnce;
std::atomic<bool> registered{false};

}  // namespace

void registerRuntimeMessages() {
    std::call_once(registrationOnce, [] {
        // Aborts with the library's own message when headers and runtime disagree.
        GOOGLE_PROTOBUF_VERIFY_VERSION;
        // The generated code keeps both default instances in static storage; the library's own
        // state goes in ShutdownProtobufLibrary.
        (void)FileSendProtos::default_instance();
        (void)FileSendComplete::default_instance();
        registered = true;
    });
}

bool runtimeMessagesRegistered() { return registered; }

}  // namespace runtime
