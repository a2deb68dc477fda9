#include "ui/MainMenuBackKey.h"

#include "platform/core/Engine.h"
#include "platform/core/Error.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "ui/MainMenuGUI.h"

void MainMenuBackKey::describe(platform::FieldTable<MainMenuBackKey>&) {}

void MainMenuBackKey::onCreate() {
    menu_ = object().getComponent<MainMenuGUI>();
    if (!menu_)
        throw platform::Error("MainMenuBackKey on '" + object().name() +
                              "' needs a MainMenuGUI on the same object");
}

void MainMenuBackKey::onUpdate() {
    if (menu_ && engine().input().backPressed())
        menu_->Back();
}
