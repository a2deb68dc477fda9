/*
 * Gathers the identifiers and the developer key, then starts the attribution client with them, all
 * in one pass at the first frame. If the engine has no client, nothing is read. If the
 * configuration cannot be used, the error is logged and the client is left without a key and not
 * started.
 */
#include "services/AttributionConnect.h"

#include "platform/attribution/AttributionClient.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/FieldCodec.h"

void AttributionConnect::describe(platform::FieldTable<AttributionConnect>&) {}

void AttributionConnect::onStart() {
    platform::AttributionClient* client = engine().services().attribution();
    if (!client)
        return;
    std::string keyVariable;
    try {
        const nlohmann::json services = engine().assets().config("services.json");
        const nlohmann::json& config = services.at("attribution");
        // A missing package name makes at() throw and ends the start in the handler below, while
        // the two entries read with value() fall back to an empty string.
        AndroidPackageName = config.at("androidPackageName").get<std::string>();
        AppleAppID = config.value("appleAppId", std::string());
        keyVariable = config.value("keyEnvironmentVariable", std::string());
    } catch (const std::exception& e) {
        platform::Log::error(std::string("AttributionConnect: no attribution identifiers in "
                                         "config/services.json (") +
                             e.what() + ")");
        return;
    }
    AttributionDeveloperKey = platform::AttributionClient::developerKeyFromUser(
        keyVariable, platform::AttributionClient::defaultUserConfigPath());
    client->setDeveloperKey(AttributionDeveloperKey);
    client->setAppId(AndroidPackageName);
    client->init(AttributionDeveloperKey, kCallbackObjectName);
}
