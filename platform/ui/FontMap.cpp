#include "platform/ui/FontMap.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "platform/foundation/Log.h"
#include "platform/ui/Font.h"

namespace ui {

namespace {

std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

bool holdsSystemFont(FcConfig* config) {
    FcFontSet* fonts = FcConfigGetFonts(config, FcSetSystem);
    if (!fonts) return false;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
             ++n) {
            if (Font::systemFontName() == reinterpret_cast<const char*>(family)) return true;
        }
    }
    return false;
}

// A configuration whose only font is `fontFile`, or null when that file does not hold the system
// font. The directory is listed (not the file) so that fontconfig reads the face, with its
// coverage, from its cache instead of scanning a 5 MB collection; the other files there are left
// out. A missing or stale cache is written to the user's cache, never to the system's.
FcConfig* ownConfig(const std::string& fontFile) {
    const auto slash = fontFile.rfind('/');
    if (fontFile.empty() || fontFile.front() != '/' || slash == 0) return nullptr;
    const std::string dir = xmlEscaped(fontFile.substr(0, slash));
    const std::string file = xmlEscaped(fontFile);
    const std::string xml =
        "<fontconfig>"
        "<dir>" + dir + "</dir>"
        "<cachedir prefix=\"xdg\">fontconfig</cachedir>"
        "<cachedir>/var/cache/fontconfig</cachedir>"
        "<selectfont>"
        "<acceptfont><glob>" + file + "</glob></acceptfont>"
        "<rejectfont><glob>" + dir + "/*</glob></rejectfont>"
        "</selectfont>"
        // The face has no bold of its own: bold text is emboldened, as on the system
        // configuration, so bold looks the same either way.
        "<match target=\"font\">"
        "<test name=\"weight\" compare=\"less_eq\"><const>medium</const></test>"
        "<test target=\"pattern\" name=\"weight\" compare=\"more_eq\"><const>bold</const></test>"
        "<edit name=\"embolden\" mode=\"assign\"><bool>true</bool></edit>"
        "<edit name=\"weight\" mode=\"assign\"><const>bold</const></edit>"
        "</match>"
        "</fontconfig>";
    FcConfig* config = FcConfigCreate();
    if (!config) return nullptr;
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                        FcFalse) ||
        !FcConfigBuildFonts(config) || !holdsSystemFont(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

// Our own configuration, or the system's with a log line. Null only when neither loads; pango
// then uses fontconfig's current configuration.
FcConfig* loadConfig(const std::string& fontFile) {
    if (FcConfig* own = ownConfig(fontFile)) return own;
    foundation::Log::line("Font: no " + Font::systemFontName() + " in " + fontFile +
                          ", text uses the system font configuration");
    return FcInitLoadConfigAndFonts();
}

PangoFontMap* mapOver(FcConfig* config) {
    PangoFontMap* map = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (map && config) pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map), config);
    return map;
}

// Built once per process. It is also made fontconfig's current configuration: pango initialises
// fontconfig on a thread of its own, which otherwise loads the whole system configuration.
FcConfig* processConfig() {
    static FcConfig* const config = [] {
        FcConfig* c = loadConfig(systemFontFile());
        if (c) FcConfigSetCurrent(c);
        return c;
    }();
    return config;
}

}  // namespace

const std::string& systemFontFile() {
    static const std::string file = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    return file;
}

PangoFontMap* newFontMap(const std::string& fontFile) {
    FcConfig* config = loadConfig(fontFile);
    PangoFontMap* map = mapOver(config);
    if (config) FcConfigDestroy(config);  // the map keeps its own reference
    return map;
}

PangoContext* newTextContext(PangoFontMap* map) {
    PangoContext* context = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context, 72.0);
    pango_context_set_round_glyph_positions(context, FALSE);
    return context;
}

PangoContext* sharedTextContext() {
    // A font map is not safe to share between threads; the configuration under it is.
    thread_local PangoContext* const context = [] {
        PangoFontMap* map = mapOver(processConfig());
        PangoContext* ctx = newTextContext(map);
        g_object_unref(map);  // the context holds it
        return ctx;
    }();
    return context;
}

}  // namespace ui
