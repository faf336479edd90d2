#pragma once
// Where text gets its fonts. Loading the whole system font configuration (parsing /etc/fonts,
// reading every font directory's cache, sorting fallbacks over every installed face) made the
// first text layout of a process cost tens of milliseconds, for one face. So the process builds,
// once, a fontconfig configuration that holds only the system font's file, read from fontconfig's
// own cache, and each thread lays text out over a font map on it. Without that file, text falls
// back to the system configuration and the log says so.

#include <string>

typedef struct _PangoFontMap PangoFontMap;
typedef struct _PangoContext PangoContext;

namespace ui {

// The file the system font is read from (Debian's fonts-wqy-microhei).
const std::string& systemFontFile();

// A new font map over a configuration with only `fontFile`; over the system configuration, with a
// log line, when that file does not hold the system font. The caller owns the map.
PangoFontMap* newFontMap(const std::string& fontFile);

// A new context over `map` with fixed, unhinted metrics: the layout does not depend on the scale a
// surface is drawn at, so measuring and drawing agree to the pixel. The caller owns the context.
PangoContext* newTextContext(PangoFontMap* map);

// This thread's context over the process's font set-up, made on first use.
PangoContext* sharedTextContext();

}  // namespace ui
