/*
 * Checks the order and timing in which GameEvent::Trigger reaches its listeners. NamedListener
 * components subscribe when they become active and append "name:event" to the shared g_received,
 * which the tests compare as a whole, so both order and duplicates show. SetUp empties that list,
 * since it is global and would otherwise carry entries from one test into the next.
 */
#include <gtest/gtest.h>

#include "framework/managers/helpers/event_register.h"
#include "framework/managers/helpers/game_event.h"
#include "framework/tools/game_event_listener.h"
#include "platform/core/scene.h"

using namespace VelmoEngine::Scripts::Managers::Helpers;
using VelmoEngine::Scripts::Tools::GameEventListener;

namespace {
std::vector<std::string> g_received;

class NamedListener : public GameEventListener {
public:
    explicit NamedListener(std::string n = "") : name(std::move(n)) {}
    COMPONENT_CLONE(NamedListener)
    std::string name;
    // Used for one event and then cleared, so later events do not subscribe the same listener
    // again.
    NamedListener* subscribeOnEvent = nullptr;
    void OnGameEvent(GameEvent e) override {
        g_received.push_back(name + ":" + e.EventName);
        if (subscribeOnEvent) {
            EventRegister::EventStartListening<GameEvent>(subscribeOnEvent);
            subscribeOnEvent = nullptr;
        }
    }
};

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override { g_received.clear(); }
    NamedListener& listener(const std::string& name) {
        return scene.createNode(name).addComponent<NamedListener>(name);
    }
    Scene scene;
};
}  // namespace

TEST_F(EventBusTest, TriggeringWithNoListenerDoesNothing) {
    GameEvent::Trigger("nobody");
    EXPECT_TRUE(g_received.empty());
}

TEST_F(EventBusTest, ListenersReceiveInSubscriptionOrderOncePerSubscription) {
    auto& a = listener("A");
    auto& b = listener("B");
    scene.start();
    // If this added a second subscription, "A:one" and "A:two" would each appear twice.
    EventRegister::EventStartListening<GameEvent>(&a);  // already subscribed by activation
    GameEvent::Trigger("one");
    GameEvent::Trigger("two");
    EXPECT_EQ(g_received, (std::vector<std::string>{"A:one", "B:one", "A:two", "B:two"}));
    (void)b;
}

TEST_F(EventBusTest, ListenersHearOnlyWhileTheirNodeIsActive) {
    auto& a = listener("A");
    scene.start();
    a.node().setActive(false);
    GameEvent::Trigger("missed");
    a.node().setActive(true);
    GameEvent::Trigger("heard");
    EXPECT_EQ(g_received, (std::vector<std::string>{"A:heard"}));
}

TEST_F(EventBusTest, AListenerSubscribedDuringDeliveryGetsThatSameEvent) {
    auto& a = listener("A");
    auto& late = listener("Late");
    // Disabled before the scene starts, so activation does not subscribe it and the subscription
    // can happen in the middle of a delivery.
    late.setEnabled(false);
    scene.start();
    a.subscribeOnEvent = &late;
    GameEvent::Trigger("x");
    EXPECT_EQ(g_received, (std::vector<std::string>{"A:x", "Late:x"}));
    // It was subscribed by hand while disabled, so it is also removed by hand before the scene and
    // the listener are destroyed.
    EventRegister::EventStopListening<GameEvent>(&late);
}
