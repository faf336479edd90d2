#pragma once
// Stands for the engine's size value type (cocos2d::Size).

namespace cocos2d {

struct Size {
    float width = 0;
    float height = 0;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool equals(const Size& o) const { return width == o.width && height == o.height; }
    bool operator==(const Size& o) const { return equals(o); }
};

}  // namespace cocos2d
