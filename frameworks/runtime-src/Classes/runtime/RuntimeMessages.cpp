#include "frameworks/runtime-src/Classes/runtime/RuntimeMessages.h"

#include <google/protobuf/stubs/common.h>

#include <atomic>
#include <mutex>

#include "frameworks/runtime-src/Classes/runtime/Protos.pb.h"

namespace runtime {

namespace {

std::once_flag registrationOnce;
std::atomic<bool> registered{false};
std::vector<std::string> typeNames;

}  // namespace

void registerRuntimeMessages() {
    std::call_once(registrationOnce, [] {
        // Aborts with the library's own message when headers and runtime disagree.
        GOOGLE_PROTOBUF_VERIFY_VERSION;
        // Asking each default instance for its type name is what keeps both message classes in
        // the program; the library frees its own state in ShutdownProtobufLibrary.
        typeNames = {FileSendProtos::default_instance().GetTypeName(),
                     FileSendComplete::default_instance().GetTypeName()};
        registered = true;
    });
}

std::vector<std::string> registeredMessageTypes() {
    if (!registered) return {};
    return typeNames;
}

}  // namespace runtime
