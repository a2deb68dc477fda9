#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/scene/FieldTable.h"

// Starts the install-attribution client at its first frame. The package names come from
// config/services.json ("attribution"); the developer key is a secret and comes from the
// environment variable that file names, or from the user's configuration file, never from the
// scene or the repository. The key is handed to the client only, never logged or stored.
class AttributionConnect : public platform::Behaviour {
public:
    // The scene object that receives the client's callbacks.
    static constexpr char kCallbackObjectName[] = "Services";

    std::string AttributionDeveloperKey;
    std::string AndroidPackageName;
    // The store identifier on iOS; no call reads it.
    std::string AppleAppID;

    static void describe(platform::FieldTable<AttributionConnect>& t);

    void onStart() override;
};
