#include <gtest/gtest.h>

#include <vector>

#include "app/session/game_session.h"
#include "platform/core/scene.h"
#include "support/session_options.h"
#include "support/temp_folder.h"

// A front end draws inside each frame, after the update and with the frame's clock, whatever
// frame time it steps with.
TEST(SessionRenderHookTest, DrawsOncePerFrameWithTheFrameTimeGiven) {
    TempFolder folder;
    const SessionOptions options = sessionOptions(HERDING_ASSET_DIR, folder.path());
    GameSession session(options);
    std::vector<double> drawnAt;
    session.setRender([&] { drawnAt.push_back(session.scene().clock().time); });
    session.frame(0.05f);
    session.frame();
    session.setRender({});
    session.frame();
    ASSERT_EQ(drawnAt.size(), 2u);
    EXPECT_NEAR(drawnAt[0], 0.05, 1e-6);
    EXPECT_NEAR(drawnAt[1] - drawnAt[0], options.frameTime, 1e-6);
    EXPECT_NEAR(session.scene().clock().time - drawnAt[1], options.frameTime, 1e-6);
}
