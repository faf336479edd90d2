// The runtime file-transfer messages parsed from any bytes; what parses serialises and parses
// back to the same bytes.
#include <cstdint>
#include <string>

#include "frameworks/runtime-src/Classes/runtime/Protos.pb.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Parses partially, so messages missing required fields still go through; the re-serialised bytes
// must parse and serialise to themselves, and merging exercises the combining of repeated and
// present fields.
template <class Message>
void roundTrip(const uint8_t* data, size_t size, const char* name) {
    Message message;
    if (!message.ParsePartialFromArray(data, static_cast<int>(size))) return;
    (void)message.IsInitialized();
    const std::string first = message.SerializePartialAsString();
    Message again;
    fuzzsupport::check(again.ParsePartialFromString(first) && again.SerializePartialAsString() == first,
                       std::string(name) + " reads back what it wrote");
    Message merged;
    merged.MergeFrom(message);
    merged.MergeFrom(again);
    (void)merged.ByteSizeLong();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // ParsePartialFromArray takes an int length, so larger inputs would not fit the cast.
    if (size > static_cast<size_t>(INT32_MAX)) return 0;
    // The same bytes are tried as each message type.
    roundTrip<runtime::FileSendProtos>(data, size, "FileSendProtos");
    roundTrip<runtime::FileSendComplete>(data, size, "FileSendComplete");
    return 0;
}
