/*
 * Extends the test world for widget tests with a component that logs the calls it receives and
 * with helpers that act as fingers. A scene names "CallLog" as the target of a widget's event, a
 * finger helper queues the input and runs a frame, and the test then reads the logged calls.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/input/Input.h"
#include "platform/scene/EventArg.h"
#include "platform/scene/FieldTable.h"
#include "support/TestWorld.h"

namespace tapstop::test {

// Records the operations that widgets call from data, with the argument they pass.
class CallLog : public platform::Component {
public:
    // In the order of arrival, with the operation's name first; nothing here clears it between
    // steps.
    std::vector<std::pair<std::string, platform::EventArg>> calls;

    static void describe(platform::FieldTable<CallLog>& t) {
        // These strings are the method names that scene data uses, and the methods below log the
        // same spelling.
        t.method("Ping", &CallLog::ping)
            .method("TakeFloat", &CallLog::takeFloat)
            .method("TakeInt", &CallLog::takeInt)
            .method("TakeText", &CallLog::takeText);
    }
    void ping() { calls.emplace_back("Ping", platform::EventArg{}); }
    void takeFloat(float v) { calls.emplace_back("TakeFloat", v); }
    void takeInt(int v) { calls.emplace_back("TakeInt", v); }
    void takeText(std::string v) { calls.emplace_back("TakeText", std::move(v)); }
};

// A test world whose scenes may use "CallLog", with finger helpers that each run one frame.
class WidgetWorld : public TestWorld {
public:
    // The base constructor has already created the engine and registered the platform's
    // components; this name must be added before a scene that uses it is loaded.
    WidgetWorld() { registry().add<CallLog>("CallLog"); }

    template <class T> T& get(const std::string& objectPath) {
        platform::Object* o = path(objectPath);
        // Throwing with the path ends the test with a readable reason instead of a null
        // dereference.
        if (!o)
            throw std::runtime_error("no object " + objectPath);
        T* c = o->getComponent<T>();
        if (!c)
            throw std::runtime_error("object " + objectPath + " lacks the component");
        return *c;
    }

    void press(glm::vec2 pixel, int finger = 0) {
        // The input goes in before the step, so the frame that follows is the one that handles it.
        engine->input().pressFinger(finger, pixel);
        step();
    }
    void move(glm::vec2 pixel, int finger = 0) {
        engine->input().moveFinger(finger, pixel);
        step();
    }
    void release(glm::vec2 pixel, int finger = 0) {
        engine->input().releaseFinger(finger, pixel);
        step();
    }
    void tap(glm::vec2 pixel, int finger = 0) {
        // Takes two frames, so the press is handled before the release arrives.
        press(pixel, finger);
        release(pixel, finger);
    }
};

} // namespace tapstop::test
