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
// Asynchronous requests (record notices, orders) performed at once, one worker thread each;
// the platform itself keeps four connections to a host, and a screen starts one or two. In
// flight they hold at most 4 x 2 MiB (body and reply), 8 MB of the 150 MB process ceiling.
inline constexpr size_t kHttpWorkers = 4;
// Pages of the web views have as many workers of their own, so that requests to a server that
// does not answer never hold a page back; each page in flight holds at most kPageBytes.
inline constexpr size_t kHttpPageWorkers = 4;
// Requests waiting for a worker, each lane apart, counted by their texts and 1 KiB for what
// holds them: a record notice costs about 1.2 KiB, so a burst of 3000 notices waits within it,
// and the largest body (kRequestBodyBytes) fits three times. Both lanes full: 8 MB of the
// 150 MB process ceiling.
inline constexpr size_t kHttpWaitingRequestBytes = size_t{4} << 20;

// Mall or notice web views a script has open at once, each of a kind holding its page (up to
// kPageBytes): the game shows one of each; beyond this the oldest of that kind is closed.
inline constexpr size_t kOpenWebViewsOfAKind = 8;

// ---- The screen --------------------------------------------------------------------------
// A side of the screen in pixels (points at the screen's scale), the engine's frame included:
// the largest real screen is a pad's 2048x1536. A screenshot holds about one surface of the
// screen, 16 MiB at 2048x2048, and the engine's frame as much: 32 MB of the 150 MB process
// ceiling.
inline constexpr size_t kScreenSide = 2048;

// ---- Stored files in the sandbox and the bundle -------------------------------------------
// The most any whole-file read takes in unless its road sets less: the engine's scripts and a
// phone game's images are far smaller.
inline constexpr size_t kWholeFileBytes = size_t{64} << 20;
// The screens' nibs are a few KB; every object in a nib becomes a live view many times its
// text's size.
inline constexpr size_t kNibFileBytes = size_t{1} << 20;
// The images the platform loads by name (the payment screens', the mall's) are small interface
// pictures; the largest, a full-screen background on a pad, is 2048x1536 and some hundred KB.
// A side over kImageSide is refused from the header, before its pixels (64 MiB at the most).
inline constexpr size_t kImageFileBytes = size_t{4} << 20;
inline constexpr size_t kImageSide = 4096;
// The engine's textures are images of the same kind (a game's sheets: 2048 a side and a few
// hundred KB at the most) and are read and judged by the two rows above. The texture cache holds
// its decoded pixels within this, the least recently used out first: one texture at the side
// edge (4096x4096 RGBA, 64 MiB) or a game's whole set of sheets. Share of the process ceiling:
// the cache's 64 MiB and one file being read (4 MiB), about 71 MB of the 150; the room for a new
// texture is made before it is decoded, so a full cache never holds more.
inline constexpr size_t kTextureCacheBytes = size_t{64} << 20;
// Scenario files for the simulator driver are a few kilobytes.
inline constexpr size_t kScenarioFileBytes = size_t{1} << 20;
// Each file the application keeps or is given whole has a budget of bytes and of values (every
// string, number, list and dictionary is one); a value read costs about 200 bytes of memory, so
// a file within both never costs more than a few times its budget. What is written back is held
// to the same budgets, so it is always read back.
// The defaults hold a handful of keys (the order server's prefix); 1 MiB is a thousand times that.
inline constexpr size_t kDefaultsFileBytes = size_t{1} << 20;
inline constexpr size_t kDefaultsFileValues = 16 * 1024;
// The keychain holds a few generic-password items of three short strings each.
inline constexpr size_t kKeychainFileBytes = 64 * 1024;
inline constexpr size_t kKeychainFileValues = 1024;
// The shipped settings are 2 KB of hosts, keys and secret sources.
inline constexpr size_t kSettingsFileBytes = 256 * 1024;
inline constexpr size_t kSettingsFileValues = 4096;
// A secret named by the settings is one key or token.
inline constexpr size_t kSecretFileBytes = 64 * 1024;
// The bundle's Info.json: its identifier, version and URL schemes, a few hundred bytes.
inline constexpr size_t kBundleInfoFileBytes = 64 * 1024;
inline constexpr size_t kBundleInfoFileValues = 1024;
// The launch configuration: the first scene's size and the simulator's screen sizes, 500 bytes.
inline constexpr size_t kLaunchConfigFileBytes = 256 * 1024;
inline constexpr size_t kLaunchConfigFileValues = 4096;
// The channel file names one channel in a few dozen bytes.
inline constexpr size_t kChannelFileBytes = 4096;
inline constexpr size_t kChannelFileValues = 64;
// The device identifier file holds 40 hexadecimal digits and a line end.
inline constexpr size_t kDeviceIdentifierFileBytes = 4096;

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
// The most characters one text is laid out with, whatever its box: a phone screen of 14 pt text
// shows about 2000, and the worst wrapping of this many (one unbroken word) costs about 0.1 s.
inline constexpr size_t kLaidOutChars = 4096;
// Lines laid out for a box without a height (a toast): at 10 pt, taller than any screen.
inline constexpr size_t kLaidOutLinesWithoutHeight = 128;
// Characters a text field holds; typing past it is refused, as a keyboard stops. A card number
// is at most 19 digits and a card password a few dozen characters. A full field is at most
// 4 KiB of text, and the card screens show two: a few KiB of the 150 MB process ceiling.
inline constexpr size_t kTextFieldChars = 1024;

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
// One analytics journal line: a real call (ids, a level, a label) is under two hundred bytes;
// longer texts are cut so that the line fits.
inline constexpr size_t kJournalEntryBytes = 4 * 1024;
// The analytics journal on disk, its older part included: thousands of real calls, and no more
// than a phone keeps for an outbox the service would have sent long ago.
inline constexpr size_t kJournalBytes = size_t{1} << 20;
// One share kept to look back at, text, image text and link together: a real share is a
// sentence, a file name and a link.
inline constexpr size_t kShareRecordBytes = 8 * 1024;

// ---- Frames ------------------------------------------------------------------------------
// The fastest display shows 120 frames a second; the engine draws no faster, whatever interval
// the scripts set, so the frame timer leaves the run loop time for input and posted work. A
// frame holds nothing, so its share of the process ceiling is none.
inline constexpr size_t kFramesPerSecond = 120;

}  // namespace foundation::budget
