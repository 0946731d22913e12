#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "app/bot/herding_bot.h"
#include "app/session/game_session.h"
#include "game/level/hud/level_hints.h"
#include "game/states/loadout_state.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_hit_test.h"
#include "support/session_options.h"
#include "support/temp_folder.h"

// The bot's finger goes down at its press point and drags around it; a control there would take
// its presses once presses reach the UI first. The first level shows the most on the play screen.
TEST(BotPresses, NoControlOfThePlayScreenLiesUnderTheBotsFinger) {
    TempFolder data;
    GameSession session(sessionOptions(HERDING_ASSET_DIR, data.path(), 1));
    for (int i = 0; i < 10; ++i) session.frame();
    ASSERT_TRUE(session.field().loadout->StartButton->click());
    for (int i = 0; i < 30; ++i) session.frame();
    ASSERT_TRUE(session.inState("GameInProgress"));
    ASSERT_TRUE(session.field().hints->DragHintShown());

    const Camera& camera = session.scene().service<VirtualCameraRig>().camera();
    const Vec2 screen(static_cast<float>(camera.pixelWidth()), static_cast<float>(camera.pixelHeight()));
    const Vec2 press = screen * HerdingBot::Settings{}.pressPoint;
    const float reach = 0.1f * std::min(screen.x, screen.y);
    std::vector<Vec2> points = {press};
    for (int i = 0; i < 8; ++i) {
        const float a = 0.7853982f * static_cast<float>(i);
        points.push_back(press + Vec2(std::cos(a), std::sin(a)) * reach);
    }
    for (const Vec2& p : points)
        EXPECT_EQ(UiHitTest::topmostButtonAt(session.scene(), p), nullptr) << p.x << "," << p.y;
    // The pause control itself takes a press where it is drawn.
    const Button& pause = *session.field().pauseButton;
    std::array<Vec2, 4> corners;
    ASSERT_TRUE(
        pause.node().getComponent<RectTransform>()->screenCorners(*Canvas::of(pause.node()), corners));
    EXPECT_EQ(UiHitTest::topmostButtonAt(session.scene(), (corners[0] + corners[2]) * 0.5f), &pause);
}
