/*
 * Keeps audio playback as state alone: one instance made on first use and deleted only by end(),
 * one background track with its path and a Stopped, Playing or Paused state, and a map from effect
 * ids to states. Pause and resume each move only between Playing and Paused, so pausing something
 * stopped does nothing. Stopping an effect erases its id, after which effectState reports Stopped.
 * Both volumes are clamped into 0 to 1.
 */
#include <utility>

#include "engine/SimpleAudioEngine.h"

#include <algorithm>
#include <memory>

namespace CocosDenshion {

namespace {
// A plain pointer: only destroyInstance deletes it, never static destruction, so objects
// destroyed at process exit (the application's own) can still reach it safely.
SimpleAudioEngine* g_audio = nullptr;
}

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    // A call after end() makes a fresh instance with every state back at its default.
    if (!g_audio) g_audio = new SimpleAudioEngine();
    return g_audio;
}

// std::exchange nulls the pointer before the delete, so getInstance never hands back the deleted
// object; with no instance this deletes null and does nothing.
void SimpleAudioEngine::end() { delete std::exchange(g_audio, nullptr); }

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool) {
    musicPath_ = filePath ? filePath : "";
    // A null or empty path leaves the music Stopped, and the old path is dropped either way.
    musicState_ = musicPath_.empty() ? State::Stopped : State::Playing;
}

void SimpleAudioEngine::stopBackgroundMusic(bool) { musicState_ = State::Stopped; }

void SimpleAudioEngine::pauseBackgroundMusic() {
    if (musicState_ == State::Playing) musicState_ = State::Paused;
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    if (musicState_ == State::Paused) musicState_ = State::Playing;
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool) {
    // Id 0 is never given to a playing effect, so it tells the caller that nothing started.
    if (!filePath || !*filePath) return 0;
    unsigned int id = nextEffectId_++;
    effects_[id] = State::Playing;
    return id;
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId) {
    auto it = effects_.find(soundId);
    if (it != effects_.end() && it->second == State::Playing) it->second = State::Paused;
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId) {
    auto it = effects_.find(soundId);
    if (it != effects_.end() && it->second == State::Paused) it->second = State::Playing;
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) { effects_.erase(soundId); }

void SimpleAudioEngine::pauseAllEffects() {
    for (auto& [id, state] : effects_)
        if (state == State::Playing) state = State::Paused;
}

void SimpleAudioEngine::resumeAllEffects() {
    for (auto& [id, state] : effects_)
        if (state == State::Paused) state = State::Playing;
}

void SimpleAudioEngine::stopAllEffects() { effects_.clear(); }

SimpleAudioEngine::State SimpleAudioEngine::effectState(unsigned int soundId) const {
    auto it = effects_.find(soundId);
    return it == effects_.end() ? State::Stopped : it->second;
}

// For example 1.5 becomes 1.0 and -0.2 becomes 0.0.
void SimpleAudioEngine::setBackgroundMusicVolume(float volume) { musicVolume_ = std::clamp(volume, 0.0f, 1.0f); }

void SimpleAudioEngine::setEffectsVolume(float volume) { effectsVolume_ = std::clamp(volume, 0.0f, 1.0f); }

}  // namespace CocosDenshion
