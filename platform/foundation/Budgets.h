#pragma once
// Every road by which outside data enters the application, with the most it may bring in. Each
// budget is enforced where the data enters, before it is copied, parsed, laid out or kept, so
// what a hostile or damaged input costs follows its budget and never its size. A new road gets
// its row here before it lands; the README's section on limits tells the same list in prose.
//
// The budgets add up: each row says its share of the process ceiling, the most its road holds at
// once when full (ten times the budget is refused before it costs more). The process at rest
// (code, libraries, fonts, the script engine, the screen) takes kRestingShareBytes; that and the
// two largest shares together stay under the ceiling, so no road, and no two kinds of budget full
// at once, pass it.

#include <cstddef>

namespace foundation::budget {

// ---- The process ceiling ------------------------------------------------------------------
// The phones this runs on end an application at a few hundred MB; this project holds itself to
// 150 MB.
inline constexpr size_t kProcessCeilingBytes = size_t{150} * 1000 * 1000;
// The process at rest, measured with the demo game running: about 45 MB.
inline constexpr size_t kRestingShareBytes = size_t{48} << 20;
// The script heap: its cells and the memory they own, native objects made by scripts included.
// A phone game keeps a few MiB of script objects. A runaway stops at its first check past the
// limit, near one and a half times it (one array grown by half a step more: twice). The settings
// may ask for less, never more. Share: 64 MiB.
inline constexpr size_t kScriptHeapBytes = size_t{32} << 20;

// ---- Network replies, pages and what the application sends -------------------------------
// Replies of the servers' APIs (orders, cards, notices) are a few hundred bytes. Share: counted
// with the pages, on the same workers.
inline constexpr size_t kReplyBytes = size_t{1} << 20;
// Pages shown in the web views, images and scripts not included: a mall page is some ten KB. A
// body arrives into one buffer, at most twice the budget while it grows; a view keeps only the
// text it shows, taken from the page in place. Share: 16 MiB, a page on each worker.
inline constexpr size_t kPageBytes = size_t{2} << 20;
// What the application sends (order, card and notice forms) is a few hundred bytes. Share:
// counted with the waiting requests.
inline constexpr size_t kRequestBodyBytes = size_t{64} << 10;
// A reply is logged whole up to this; enough to show any real reply, a larger one is a fault.
// Share: one log line.
inline constexpr size_t kLoggedReplyBytes = 4096;

// ---- Requests started by scripts and the payment centre -----------------------------------
// Asynchronous requests (record notices, orders) performed at once, one worker thread each;
// the platform itself keeps four connections to a host, and a screen starts one or two. Share:
// 8 MiB, a reply (kReplyBytes, twice while it grows) and a body on each worker.
inline constexpr size_t kHttpWorkers = 4;
// Pages of the web views have as many workers of their own, so that requests to a server that
// does not answer never hold a page back. Share: counted with the pages.
inline constexpr size_t kHttpPageWorkers = 4;
// Requests waiting for a worker, each lane apart, counted by their texts and 1 KiB for what
// holds them: a record notice costs about 1.2 KiB, so a burst of 3000 notices waits within it,
// and the largest body (kRequestBodyBytes) fits many times. Share: 8 MiB, both lanes full.
inline constexpr size_t kHttpWaitingRequestBytes = size_t{4} << 20;

// Mall or notice web views a script has open at once, each of a kind keeping the text it shows
// (within kLaidOutChars), never its page: the game shows one of each; beyond this the oldest of
// that kind is closed. Share: 1 MiB.
inline constexpr size_t kOpenWebViewsOfAKind = 8;

// ---- The screen --------------------------------------------------------------------------
// A side of the screen in pixels (points at the screen's scale), the engine's frame included:
// the largest real screen is a pad's 2048x1536. A screen given in points is drawn at one pixel a
// point where the platform's two would pass this. A screenshot holds about one surface of the
// screen, 16 MiB at 2048x2048, and the engine's frame as much: 32 MB of the 150 MB process
// ceiling.
inline constexpr size_t kScreenSide = 2048;

// ---- Stored files in the sandbox and the bundle -------------------------------------------
// The most any whole-file read takes in unless its road sets less (the engine's scripts, data
// and images, read by `require`, getStringFromFile and getDataFromFile): a phone game's scripts
// and images are a few hundred KB. A read holds the file and the text made of it; what a
// `require`d script compiles to, and a string handed to scripts, live in the script heap and its
// share. Share: 16 MiB.
inline constexpr size_t kWholeFileBytes = size_t{4} << 20;
// The screens' nibs are a few KB; every object in a nib becomes a live view many times its
// text's size. Share: 8 MiB.
inline constexpr size_t kNibFileBytes = size_t{64} << 10;
// The images the platform loads by name (the payment screens', the mall's) are small interface
// pictures; the largest, a full-screen background on a pad, is 2048x1536 and some hundred KB.
// A side over kImageSide is refused from the header, before its pixels (16 MiB at the most).
// Share: 20 MiB, the file and its pixels.
inline constexpr size_t kImageFileBytes = size_t{4} << 20;
inline constexpr size_t kImageSide = 2048;
// The engine's textures are images of the same kind (a game's sheets: 2048 a side and a few
// hundred KB at the most) and are read and judged by the two rows above. The texture cache holds
// their decoded pixels within this, the least recently used out first: one texture at the side
// edge, or four sheets of 1024x1024. The room for a new texture is made before it is decoded, so
// a full cache never holds more. Share: 20 MiB, the cache and one file being read.
inline constexpr size_t kTextureCacheBytes = kImageSide * kImageSide * 4;
// Scenario files for the simulator driver are a few kilobytes. Share: 2 MiB.
inline constexpr size_t kScenarioFileBytes = size_t{1} << 20;
// Each file the application keeps or is given whole has a budget of bytes and of values (every
// string, number, list and dictionary is one); a value read costs about 200 bytes of memory, so
// a file within both never costs more than a few times its budget. What is written back is held
// to the same budgets, so it is always read back. Share of all but the defaults: 2 MiB.
// The defaults hold a handful of keys (the order server's prefix); 1 MiB is a thousand times that.
// Share: 6 MiB.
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
// Return URLs of the payment and share peers are a few hundred bytes. Share of both: 2 MiB.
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
// Share: 3 MiB, one text on its way in.
inline constexpr size_t kScriptTextChars = size_t{1} << 20;

// ---- Text laid out on screen --------------------------------------------------------------
// The most characters one text is laid out with, whatever its box: a phone screen of 14 pt text
// shows about 2000, and the worst wrapping of this many (one unbroken word) costs about 0.1 s.
// Share, with the next row: 1 MiB, one layout at a time.
inline constexpr size_t kLaidOutChars = 4096;
// Lines laid out for a box without a height (a toast): at 10 pt, taller than any screen.
inline constexpr size_t kLaidOutLinesWithoutHeight = 128;
// Characters a text field holds; typing past it is refused, as a keyboard stops. A card number
// is at most 19 digits and a card password a few dozen characters. A full field is at most
// 4 KiB of text, and the card screens show two: a few KiB of the 150 MB process ceiling.
inline constexpr size_t kTextFieldChars = 1024;

// ---- Logs, journals and records of what was sent ------------------------------------------
// Everything in this section together: 8 MiB.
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
