#pragma once
// Stands for the engine's event base (cocos2d::Event); only custom events exist here.

namespace cocos2d {

class Event {
public:
    enum class Type { CUSTOM };
    explicit Event(Type type) : type_(type) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

}  // namespace cocos2d
