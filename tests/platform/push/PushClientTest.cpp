/*
 * Hands app ids to a fresh push client and checks that only those shaped like a UUID start it,
 * while any other leaves one warning in the log and keeps an opened notification from reaching its
 * handler.
 */
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/push/PushClient.h"

namespace {

using platform::LogLevel;
using platform::PushClient;

TEST(PushClientTest, OnlyAUuidStartsTheClientAndEachOutcomeIsOneLine) {
    struct Case {
        const char* appId;
        bool starts;
    };
    // Both letter cases start the client; the refused ids include one without hyphens, one a digit
    // short, one ending in a non-hexadecimal g and one with an underscore for the last hyphen.
    for (const Case& c :
         {Case{"3f6c2a9e-7b14-4d8f-a5c2-91e0b7d4f268", true},
          Case{"3F6C2A9E-7B14-4D8F-A5C2-91E0B7D4F268", true}, Case{"tapstop-local-push", false},
          Case{"3f6c2a9e7b144d8fa5c291e0b7d4f268", false},
          Case{"3f6c2a9e-7b14-4d8f-a5c2-91e0b7d4f26", false},
          Case{"3f6c2a9e-7b14-4d8f-a5c2-91e0b7d4f26g", false},
          Case{"3f6c2a9e-7b14-4d8f-a5c2_91e0b7d4f268", false}, Case{"", false}}) {
        SCOPED_TRACE(c.appId);
        platform::LogCapture log;
        PushClient client;
        int opened = 0;
        client.startInit(c.appId)
            .handleNotificationOpened([&](const auto&) { ++opened; })
            .endInit();
        client.setInFocusDisplaying(platform::PushInFocusDisplay::Notification);
        EXPECT_EQ(client.started(), c.starts);
        // The capture opens before the client is built, so this total covers the whole setup
        // chain, not just endInit.
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.count(c.starts ? LogLevel::Info : LogLevel::Warning), 1);
        client.deliverOpened({"n1", "Title", "Body", ""});
        EXPECT_EQ(opened, c.starts ? 1 : 0) << "an off client delivers nothing";
        EXPECT_EQ(client.calls(), (std::vector<std::string>{"startInit", "handleNotificationOpened",
                                                            "endInit", "setInFocusDisplaying"}));
    }
}

} // namespace
