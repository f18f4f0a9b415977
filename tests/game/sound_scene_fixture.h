#pragma once
// One scene on a game context with the game's keys, a display list that records pictures and
// texts, and the sound effects it plays; the scene is reset for its first visit.
#include <memory>

#include "effect_log.h"
#include "scene_keys_fixture.h"
#include "settings/config.h"
#include "text_recording_draw.h"

template <class Scene>
class SoundSceneFixture : public SceneKeysFixture {
protected:
    void PrepareFiles() override {
        effect_log::WriteEffectFiles();
        g_config.sound = 1;
    }
    void SetUp() override {
        SceneKeysFixture::SetUp();
        PrepareSettings();
        scene = std::make_unique<Scene>(context.get());
        scene->draw = &draw;
        scene->Reset();
        effects.Take();
    }
    void TearDown() override {
        scene.reset();
        g_config.sound = 0;
        SceneKeysFixture::TearDown();
    }
    // Settings the scene should find when it is made.
    virtual void PrepareSettings() {}

    // One frame of the scene, its pictures and texts recorded afresh.
    int32_t Call() {
        draw.ClearAll();
        return scene->Run(nullptr);
    }

    TextRecordingDraw draw;
    effect_log::EffectLog effects;
    std::unique_ptr<Scene> scene;
};
