#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"
#include "platform/scene/FieldTable.h"

namespace platform {
class AudioClip;
class Object;
class ScrollRect;
class Transform;
} // namespace platform

class GameController;

// The level chooser of a level scene, opened from the game-over dialog in its place: a carousel
// of the catalogue's levels with their locks, moved one entry at a time, and a load button that
// loads the selected open level in the background behind the loading bar. Its movements are
// tweens in game time, which runs at scale 1 after game over.
class PauseChooseLevel : public platform::Behaviour {
public:
    // Scene value: the carousel's scroll view, at its first entry (bar value 0) to begin with.
    platform::ScrollRect* levelScrollRect = nullptr;
    bool scrollMoveFlag = false;
    // Catalogue index of the selected level.
    int selectedLevel = 0;
    // Bound at creation: the game controller, the panel "GUI/Levels", "GUI/GameOverDialog",
    // "GUI/Levels/Test/ScrollRect/Container" and the bar "GUI/LoadingDialog/Loader".
    GameController* GC = nullptr;
    platform::Object* level = nullptr;
    platform::Object* gameOverDialog = nullptr;
    platform::Object* levelContainer = nullptr;
    platform::Transform* loader = nullptr;
    // Played when Play is pressed on a locked card; a scene value.
    const platform::AudioClip* lockedSound = nullptr;

    static constexpr char kPanelTween[] = "ChooseLevel";
    static constexpr float kPanelSeconds = 0.3f;
    // The game-over dialog is built small and shown at this scale.
    static constexpr float kGameOverDialogScale = 4.0f;

    static void describe(platform::FieldTable<PauseChooseLevel>& t);

    void onCreate() override;
    void onStart() override;

    void LevelScrollRight();
    void LevelScrollLeft();
    // Takes the game-over dialog away at once and grows the chooser in 0.3 s.
    void ShowChooseLevel();
    // Shrinks the chooser in 0.3 s, then gives the game-over dialog its scale back.
    void CloseChooseLevel();
    // Loads the selected level unless a scroll runs; a locked one answers with its sound and a
    // shake of its card.
    void LoadLevel();

    // Lock overlays: a locked level says what it takes; an open level's overlay goes.
    void checkLevelIfUnlock();

private:
    void scalePanel(float from, float to, void (PauseChooseLevel::*atEnd)());
    void restoreGameOverDialog();
    void announceOpen();
    void closeLevelOpenLoader();
    void openLoader();

    bool cardShaking_ = false;
};
