#pragma once
// Stands for the engine's base object (cocos2d::Ref); leaves out reference counting and
// autorelease pools: owners here use std::shared_ptr.

namespace cocos2d {

class Ref {
public:
    virtual ~Ref() = default;
};

}  // namespace cocos2d
