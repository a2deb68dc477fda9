/*
 * Each frame this asks the input for a back press and hands it to the Back of the MainMenuGUI
 * found at creation, which decides by the dialog on show.
 */
#include "ui/MainMenuBackKey.h"

#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/input/Input.h"
#include "platform/social/Leaderboard.h"
#include "ui/MainMenuGUI.h"

void MainMenuBackKey::describe(platform::FieldTable<MainMenuBackKey>&) {}

void MainMenuBackKey::onCreate() {
    menu_ = object().getComponent<MainMenuGUI>();
    if (!menu_)
        throw platform::Error("MainMenuBackKey on '" + object().name() +
                              "' needs a MainMenuGUI on the same object");
}

void MainMenuBackKey::onUpdate() {
    // The leaderboard's own sign-in takes the key while it shows.
    if (const platform::Leaderboard* board = engine().services().leaderboard();
        board && board->signInShowing())
        return;
    // Asked after the sign-in check above, so a press meant for the sign-in is not taken here.
    if (menu_ && engine().input().takeBack())
        menu_->Back();
}
