#pragma once
// The one way in to RapidJSON. Its internal checks are assertions that abort the process, and
// outside text reaches the parser, so here they throw an error that the caller turns into a
// parse error. Include this header instead of any rapidjson header.

#if defined(RAPIDJSON_RAPIDJSON_H_)
#error "a rapidjson header was included before platform/foundation/RapidJson.h"
#endif

#include <stdexcept>

namespace foundation {

// A check inside RapidJSON failed: the text or the call was not one it can handle.
class JsonInternalError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace foundation

#define RAPIDJSON_ASSERT(x)                  \
    ((x) ? static_cast<void>(0)              \
         : throw ::foundation::JsonInternalError("RapidJSON check failed: " #x))

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
