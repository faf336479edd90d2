#pragma once
// Every road by which outside data enters the application, with the most it may bring in. Each
// budget is enforced where the data enters, before it is copied, parsed, laid out or kept, so
// what a hostile or damaged input costs follows its budget and never its size. A new road gets
// its row here before it lands; the README's section on limits tells the same list in prose.

#include <cstddef>

namespace foundation::budget {

// ---- Network replies, pages and what the application sends -------------------------------
// Replies of the servers' APIs (orders, cards, notices) are a few hundred bytes.
inline constexpr size_t kReplyBytes = size_t{1} << 20;
// Pages shown in the web views, images and scripts not included.
inline constexpr size_t kPageBytes = size_t{16} << 20;
// What the application sends (order, card and notice forms) is a few hundred bytes.
inline constexpr size_t kRequestBodyBytes = size_t{1} << 20;
// A reply is logged whole up to this; enough to show any real reply, a larger one is a fault.
inline constexpr size_t kLoggedReplyBytes = 4096;

// ---- Requests started by scripts and the payment centre -----------------------------------

// ---- Stored files in the sandbox and the bundle -------------------------------------------
// The most any whole-file read takes in unless its road sets less: the engine's scripts and a
// phone game's images are far smaller.
inline constexpr size_t kWholeFileBytes = size_t{64} << 20;
// The screens' nibs are a few KB; every object in a nib becomes a live view many times its
// text's size.
inline constexpr size_t kNibFileBytes = size_t{1} << 20;
// Scenario files for the simulator driver are a few kilobytes.
inline constexpr size_t kScenarioFileBytes = size_t{1} << 20;

// ---- Return URLs opened by other applications ---------------------------------------------
// Return URLs of the payment and share peers are a few hundred bytes.
inline constexpr size_t kKeptReturnUrls = 8;
inline constexpr size_t kKeptReturnUrlBytes = 16 * 1024;
// Links the scripts ask to open, kept to look back at.
inline constexpr size_t kKeptLinkRequests = 16;
inline constexpr size_t kKeptLinkRequestBytes = 64 * 1024;

// ---- Script values handed to native code --------------------------------------------------
// A script text a native entry takes whole (class and method names, bridge and binding
// arguments, the clipboard, share texts, event names, paths): real ones are a few KB. A longer
// one is refused by its length, before it is flattened or copied; 1 Mi characters is at most
// 3 MiB of UTF-8. Texts only shown (the log, a thrown value) are cut to the log line instead.
inline constexpr size_t kScriptTextChars = size_t{1} << 20;

// ---- Text laid out on screen --------------------------------------------------------------

// ---- Logs, journals and records of what was sent ------------------------------------------
// One log line; longer texts keep their start and say how many bytes were left out.
inline constexpr size_t kLogLineBytes = 16 * 1024;
// The analytics calls of this run kept to look back at.
inline constexpr size_t kKeptAnalyticsEntries = 64;
inline constexpr size_t kKeptAnalyticsEntryBytes = 64 * 1024;
// The shares of this run kept to look back at.
inline constexpr size_t kKeptShares = 16;
inline constexpr size_t kKeptShareBytes = 64 * 1024;
// The crash-report breadcrumbs kept (older ones are dropped).
inline constexpr size_t kBreadcrumbs = 100;

}  // namespace foundation::budget
