#include "payment/ServerReply.h"

#include <string_view>

#include "platform/foundation/BoundedText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Strings.h"

using foundation::Strings;

namespace {

// White space at an end is rare; only then is the text copied to trim it.
bool mayNeedTrim(std::string_view text) {
    auto plain = [](char c) { return c > ' ' && c < 0x7F; };
    return !text.empty() && (!plain(text.front()) || !plain(text.back()));
}

// The start of the reply for the log, cut on a character boundary.
std::string loggedStart(std::string_view reply) {
    if (reply.size() <= ServerReply::kLoggedBytes) {
        return Strings::isValidUtf8(reply) ? std::string(reply) : std::string();
    }
    const size_t cut = foundation::BoundedText::cutPoint(reply, ServerReply::kLoggedBytes);
    std::string_view start = reply.substr(0, cut);
    if (!Strings::isValidUtf8(start)) return {};
    return std::string(start) + "... (" + std::to_string(reply.size() - cut) +
           " more bytes not logged)";
}

void logReply(const std::string& logged, const foundation::JsonResult& parsed, const char* function,
              int line) {
    foundation::Log::format("\nfunction: %s\nline: %d\nresponse json: \n%s", function, line,
                            logged.c_str());
    if (!parsed) {
        foundation::Log::format("\nfunction: %s\nline: %d\nerror: %s\n", function, line,
                                parsed.error.c_str());
    }
}

}  // namespace

foundation::JsonResult ServerReply::parse(std::optional<std::string> received, const char* function,
                                          int line) {
    const std::string reply = received ? std::move(*received) : std::string();
    std::string_view text = reply;
    // The parser checks the UTF-8 of what it reads; the bytes dropped before the first brace
    // are checked here, so the reply as a whole must be text.
    const size_t brace = text.find('{');
    bool isText = true;
    if (brace != std::string_view::npos) {
        isText = Strings::isValidUtf8(text.substr(0, brace));
        text = isText ? text.substr(brace) : std::string_view();
    }
    std::string trimmed;
    if (mayNeedTrim(text)) {
        trimmed = Strings::trim(text);
        text = trimmed;
    }
    foundation::JsonResult parsed = foundation::Json::parse(text);
    logReply(isText ? loggedStart(reply) : std::string(), parsed, function, line);
    return parsed;
}

foundation::JsonResult ServerReply::parse(foundation::HttpResponse response, const char* function,
                                          int line) {
    if (response.bodyOverLimit) {
        foundation::JsonResult refused;
        refused.error = std::move(response.error);
        logReply({}, refused, function, line);
        return refused;
    }
    std::optional<std::string> received;
    if (response.transportOk) received = std::move(response.body);
    return parse(std::move(received), function, line);
}
