#include "engine/SimpleAudioEngine.h"
#include "tests/engine/EngineTestFixture.h"

using CocosDenshion::SimpleAudioEngine;
using State = SimpleAudioEngine::State;

namespace {

class AudioTest : public EngineTestFixture {};

TEST_F(AudioTest, PauseAndResumeMusicAndAllEffectsAsState) {
    auto* audio = SimpleAudioEngine::getInstance();
    audio->playBackgroundMusic("bgm.mp3", true);
    unsigned a = audio->playEffect("a.wav");
    unsigned b = audio->playEffect("b.wav");
    audio->pauseEffect(b);  // paused on its own before the background
    EXPECT_NE(a, b);

    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
    EXPECT_EQ(audio->backgroundMusicState(), State::Paused);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->effectState(a), State::Paused);

    audio->resumeBackgroundMusic();
    audio->resumeAllEffects();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->effectState(a), State::Playing);
    EXPECT_EQ(audio->effectState(b), State::Playing);

    // Resuming what was never playing starts nothing.
    audio->stopBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_EQ(audio->backgroundMusicState(), State::Stopped);
    audio->stopEffect(a);
    EXPECT_EQ(audio->effectState(a), State::Stopped);
    EXPECT_EQ(audio->playEffect(""), 0u);
}

}  // namespace
