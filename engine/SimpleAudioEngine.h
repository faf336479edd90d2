#pragma once
// Stands for the engine's audio player (CocosDenshion::SimpleAudioEngine) as state only: this
// platform plays no sound. Leaves out decoding, volume effects on output and preloading.

#include <map>
#include <string>

namespace CocosDenshion {

class SimpleAudioEngine {
public:
    enum class State { Stopped, Playing, Paused };

    static SimpleAudioEngine* getInstance();
    static void end();  // drops the instance (tests)

    void playBackgroundMusic(const char* filePath, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return musicState_ == State::Playing; }
    State backgroundMusicState() const { return musicState_; }

    unsigned int playEffect(const char* filePath, bool loop = false);
    void pauseEffect(unsigned int soundId);
    void resumeEffect(unsigned int soundId);
    void stopEffect(unsigned int soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    // Stopped when the id is unknown.
    State effectState(unsigned int soundId) const;

    float getBackgroundMusicVolume() const { return musicVolume_; }
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }
    void setEffectsVolume(float volume);

private:
    SimpleAudioEngine() = default;
    State musicState_ = State::Stopped;
    std::string musicPath_;
    std::map<unsigned int, State> effects_;
    unsigned int nextEffectId_ = 1;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

}  // namespace CocosDenshion

namespace cocos2d {
using CocosDenshion::SimpleAudioEngine;
}
