#pragma once

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

class MainMenuGUI;

// The back key (Escape, Android back) in the main menu, on the object of the MainMenuGUI: from
// the options or the carousel back to the main dialog; from the main dialog it quits at once.
class MainMenuBackKey : public platform::Behaviour {
public:
    static void describe(platform::FieldTable<MainMenuBackKey>& t);

    void onCreate() override;
    void onUpdate() override;

private:
    MainMenuGUI* menu_ = nullptr;
};
