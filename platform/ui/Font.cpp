/*
 * Keeps the system face name in one static, built on first use.
 */
#include "platform/ui/Font.h"

namespace ui {

const std::string& Font::systemFontName() {
    static const std::string name = "WenQuanYi Micro Hei";
    return name;
}

}  // namespace ui
