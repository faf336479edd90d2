#pragma once
// Stands for the engine's rectangle value type (cocos2d::Rect): origin and size.

#include "engine/Size.h"

namespace cocos2d {

struct Vec2 {
    float x = 0;
    float y = 0;
};

struct Rect {
    Vec2 origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin{x, y}, size(w, h) {}
};

}  // namespace cocos2d
