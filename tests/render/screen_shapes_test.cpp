#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/render/gl_renderer.h"
#include "app/render/glyph_atlas.h"
#include "app/session/game_session.h"
#include "framework/managers/game_data.h"
#include "framework/managers/helpers/save_load_manager.h"
#include "game/flock/flock.h"
#include "game/flock/flock_agent.h"
#include "game/level/flow/finish.h"
#include "game/level/hud/daily_reward_panel.h"
#include "game/states/game_in_progress_state.h"
#include "game/states/game_over_state.h"
#include "game/states/loadout_state.h"
#include "game/states/win_state.h"
#include "platform/core/scene.h"
#include "platform/core/wall_clock.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/safe_area.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"
#include "support/session_options.h"
#include "support/temp_folder.h"

using VelmoEngine::Scripts::Managers::GameData;
using VelmoEngine::Scripts::Managers::Helpers::SaveLoadManager;

// The shipped field on the screens of the phones (and windows) it must play on: every control
// and text inside the screen and its safe area, none on top of another, every text inside its
// own rectangle, and the whole fenced field with its pens and animals in the camera's view.
namespace {
struct ScreenShape {
    const char* name;
    int width, height;
    ScreenInsets insets;
};

// Insets as a notched phone reports them (status bar and home indicator), in pixels.
const ScreenShape kShapes[] = {
    {"9:16", 540, 960, {}},
    {"9:19.5", 1170, 2532, {}},
    {"9:19.5 notched", 1170, 2532, {0, 0, 141, 102}},
    {"9:20 notched", 1080, 2400, {0, 0, 110, 60}},
    {"3:4", 768, 1024, {}},
    {"1:1", 900, 900, {}},
    {"16:9 landscape", 1280, 720, {}},
    {"16:9 landscape notched", 1280, 720, {90, 90, 0, 40}},
};

// The node is borrowed from the scene, so an element is good only while that node lives.
struct Element {
    const SceneNode* node;
    Rect box;  // screen pixels
};

bool inside(const Rect& inner, const Rect& outer) {
    // Half a pixel of rounding is forgiven on each side: a left edge at -0.4 still counts as
    // inside 0, one at -0.6 does not.
    constexpr float kSlack = 0.5f;
    return inner.x >= outer.x - kSlack && inner.y >= outer.y - kSlack &&
           inner.x + inner.width <= outer.x + outer.width + kSlack &&
           inner.y + inner.height <= outer.y + outer.height + kSlack;
}

bool overlap(const Rect& a, const Rect& b) {
    // Strict comparisons, so boxes that only share an edge do not overlap: 0 to 10 and 10 to 20
    // are apart, because 10 < 10 is false.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// True when one node is the other or lies anywhere beneath it, as a button's text does. Siblings
// are not related, so they are still checked for overlap.
bool related(const SceneNode& a, const SceneNode& b) {
    for (const SceneNode* n = &a; n; n = n->parent())
        if (n == &b) return true;
    for (const SceneNode* n = &b; n; n = n->parent())
        if (n == &a) return true;
    return false;
}

std::string describe(const Element& e) {
    const Rect& r = e.box;
    return e.node->name() + " [" + std::to_string(r.x) + ", " + std::to_string(r.y) + " .. " +
           std::to_string(r.x + r.width) + ", " + std::to_string(r.y + r.height) + "]";
}

class ScreenShapesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(atlas.load(GlRenderer::kDefaultFont, error)) << error;
        open();
    }

    void open() {
        game = std::make_unique<GameSession>(sessionOptions(HERDING_ASSET_DIR, folder.path()));
        for (int i = 0; i < 600 && !game->inState("Loadout"); ++i) game->frame();
        game->frame();
    }

    // Quits and comes back with `level` saved as the one to play.
    void reopenAt(int level) {
        game->quit();
        game.reset();
        Scene writer;
        DataFolder::of(writer).setPath(folder.path());
        GameData saved;
        saved.Level = level;
        ASSERT_TRUE(SaveLoadManager::Save(saved, "Velmo.dat", SaveLoadManager::DefaultFolderName));
        open();
    }

    Scene& scene() { return game->scene(); }
    Camera& camera() { return scene().service<VirtualCameraRig>().camera(); }
    // There has to be a canvas in the scene: the search result is dereferenced unchecked.
    Canvas& canvas() { return *scene().findObjectOfType<Canvas>(); }

    // Shapes the screen and lets the camera settle into its view there.
    void use(const ScreenShape& shape) {
        // Size and insets are set before the frames run, so that the camera and the layout react
        // to both.
        camera().setViewportSize(shape.width, shape.height);
        scene().service<SafeArea>().setInsets(shape.insets);
        for (int i = 0; i < 90; ++i) game->frame();
        // Brings the rectangles up to date with the last frame before they are measured.
        canvas().refreshLayout();
    }

    // Stops at the first frame where the condition holds and gives up after 1200. A failed ASSERT
    // leaves only this helper, so the calling test carries on after it.
    void runUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1200 && !done(); ++i) game->frame();
        ASSERT_TRUE(done());
    }

    std::vector<Element> visibleElements() {
        std::vector<Element> out;
        collect(canvas(), canvas().node(), out);
        return out;
    }

    // Walks the tree depth first. An inactive node ends its branch, while an active node that
    // shows nothing itself is passed over and its children are still visited.
    void collect(const Canvas& c, const SceneNode& node, std::vector<Element>& out) {
        if (!node.activeInHierarchy()) return;
        const auto* rect = node.getComponent<RectTransform>();
        const auto* image = node.getComponent<UiImage>();
        const auto* label = node.getComponent<TextLabel>();
        // A fully transparent image and an empty text take up no visible room, so they cannot
        // collide with anything.
        const bool shows = (image && image->color.a > 0.0f) || (label && !label->text().empty());
        std::array<Vec2, 4> corners;
        const Vec3& scale = node.localScale();
        // A control shrunk to nothing is left out. Only the node's own scale is looked at here,
        // not that of its parents.
        if (rect && shows && scale.x > 0 && scale.y > 0 && rect->screenCorners(c, corners)) {
            // The upright box around all four corners, which also holds for a turned rectangle:
            // (10, 10), (20, 0), (30, 10), (20, 20) give 10 to 30 across and 0 to 20 up.
            Vec2 lo = corners[0], hi = corners[0];
            for (const Vec2& p : corners) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            out.push_back({&node, Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}});
        }
        for (const SceneNode* child : node.children()) collect(c, *child, out);
    }

    // Whole, inside the safe area, each text within its rectangle, and no two unrelated
    // elements on top of one another (a card is drawn to sit behind texts).
    void expectLaidOut(const ScreenShape& shape, const std::string& state) {
        SCOPED_TRACE(std::string(shape.name) + " in " + state);
        const auto w = static_cast<float>(shape.width), h = static_cast<float>(shape.height);
        const ScreenInsets& in = shape.insets;
        // Measured from the bottom left: on 1080 by 2400, insets of 110 at the top and 60 at the
        // bottom leave y from 60 with a height of 2230.
        const Rect safe{in.left, in.bottom, w - in.left - in.right, h - in.bottom - in.top};
        const std::vector<Element> elements = visibleElements();
        ASSERT_FALSE(elements.empty());
        for (const Element& e : elements) {
            EXPECT_TRUE(inside(e.box, safe)) << describe(e) << " leaves the safe area";
            if (const auto* label = e.node->getComponent<TextLabel>()) expectTextFits(*label);
        }
        for (size_t i = 0; i < elements.size(); ++i) {
            // Starting at i + 1 compares each pair once and never an element with itself.
            for (size_t j = i + 1; j < elements.size(); ++j) {
                const Element &a = elements[i], &b = elements[j];
                if (related(*a.node, *b.node) || a.node->name() == "Card" || b.node->name() == "Card")
                    continue;
                EXPECT_FALSE(overlap(a.box, b.box)) << describe(a) << " overlaps " << describe(b);
            }
        }
    }

    void expectTextFits(const TextLabel& label) {
        const auto* rect = label.node().getComponent<RectTransform>();
        // The atlas measures at its baked size, so results are scaled to the label's font size: at
        // half the baked size a text measuring 200 needs 100. Both sides are in the rectangle's
        // own units, before any scaling to the screen.
        const float perBaked = label.fontSize / GlyphAtlas::kBakedSize;
        int lines = 1;
        // One line more than there are line breaks, so "LEVEL 3\nCOMPLETED!" counts as 2.
        for (char ch : label.text()) lines += ch == '\n' ? 1 : 0;
        EXPECT_LE(atlas.measure(label.text()) * perBaked, rect->width())
            << "\"" << label.text() << "\" is wider than " << label.node().name();
        EXPECT_LE(atlas.lineHeight() * static_cast<float>(lines) * perBaked, rect->height() + 1.0f)
            << "\"" << label.text() << "\" is taller than " << label.node().name();
    }

    void expectInView(const Vec3& world, const std::string& what) {
        const Vec3 s = camera().worldToScreenPoint(world);
        // Depth is checked as well, because a point behind the camera can project inside the
        // screen.
        EXPECT_GT(s.z, 0.0f) << what;
        EXPECT_GE(s.x, 0.0f) << what;
        EXPECT_LE(s.x, static_cast<float>(camera().pixelWidth())) << what;
        EXPECT_GE(s.y, 0.0f) << what;
        EXPECT_LE(s.y, static_cast<float>(camera().pixelHeight())) << what;
    }

    // Eight corners are enough for the fence: the camera's view is convex, so whatever lies
    // between points in view is in view too. Animals are checked by their node's position only,
    // not by their outline.
    void expectFieldInView(const std::string& view) {
        const GameConfig& c = game->field().config;
        for (const float x : {-c.fieldHalfWidth, c.fieldHalfWidth})
            for (const float z : {c.fieldBottom, c.fieldTop})
                for (const float y : {0.0f, 1.0f})
                    expectInView(Vec3(x, y, z), view + ": fence corner " + std::to_string(x) + ", " +
                                                    std::to_string(y) + ", " + std::to_string(z));
        for (const Finish* pen : game->field().pens)
            if (pen->node().activeInHierarchy()) expectPenInView(*pen, view);
        for (const Flock* flock : game->field().flocks)
            for (const FlockAgent* agent : flock->AgentList)
                if (agent->node().activeInHierarchy())
                    expectInView(agent->node().worldPosition(), view + ": " + agent->node().name());
    }

    // Screen height of the top of the far fence.
    float farFenceTop() {
        const GameConfig& c = game->field().config;
        float top = 0.0f;
        for (const float x : {-c.fieldHalfWidth, c.fieldHalfWidth})
            top = std::max(top, camera().worldToScreenPoint(Vec3(x, 1.0f, c.fieldTop)).y);
        return top;
    }

    // The view of the pens under an end panel: the panel laid out, every placed pen in view and
    // the far fence below the panel's upper texts.
    void expectPensShown(const ScreenShape& shape, const std::string& state) {
        expectLaidOut(shape, state);
        for (const Finish* pen : game->field().pens)
            if (pen->node().activeInHierarchy()) expectPenInView(*pen, std::string(shape.name) + " finish");
        expectFenceBelowTheUpperTexts(shape);
    }

    // The panels' texts in the upper half of the screen read on the grass beyond the field,
    // not across its far fence.
    void expectFenceBelowTheUpperTexts(const ScreenShape& shape) {
        const float fenceTop = farFenceTop();
        for (const Element& e : visibleElements()) {
            const bool upperText = e.node->getComponent<TextLabel>() && e.box.y > shape.height * 0.5f;
            if (!upperText) continue;
            EXPECT_GT(e.box.y, fenceTop) << shape.name << ": " << describe(e);
        }
    }

    void expectPenInView(const Finish& pen, const std::string& view) {
        // The corners are given in the pen's own space. The full matrix applies its turn and
        // scale, and the 1 in the fourth place makes its position count.
        const glm::mat4 m = pen.node().localToWorldMatrix();
        for (const float x : {-3.75f, 3.75f})
            for (const float z : {-3.0f, 3.0f})
                expectInView(Vec3(m * glm::vec4(x, 0, z, 1)), view + ": corner of " + pen.node().name());
    }

    // Declared first and so destroyed last, after the session that keeps its data there.
    TempFolder folder;
    GlyphAtlas atlas;
    std::unique_ptr<GameSession> game;
};
}  // namespace

TEST_F(ScreenShapesTest, MenuShowsWholeOnEveryShape) {
    ASSERT_TRUE(game->inState("Loadout"));
    // One session goes through all the shapes, so each layout has to recover from the one before
    // as well as fit its own screen.
    for (const ScreenShape& shape : kShapes) {
        use(shape);
        expectLaidOut(shape, "the menu");
        expectFieldInView(std::string(shape.name) + " menu");
    }
}

// Once the reward is claimed its slot shows the time left, the widest text of the menu's row.
TEST_F(ScreenShapesTest, MenuWithTheRewardWaitingShowsWholeOnEveryShape) {
    FixedWallClock clock(CalendarTime{2026, 3, 10, 10, 0, 0}, 0);
    // The session now reads this local clock, which is why the loan has to be taken back at the
    // end of the test.
    scene().services().lend<WallClock>(&clock);
    ASSERT_TRUE(game->field().dailyReward->Claim());
    clock.advanceSeconds(1);
    for (const ScreenShape& shape : kShapes) {
        use(shape);
        expectLaidOut(shape, "the menu with the reward waiting");
    }
    // The session lives on until the fixture is destroyed, longer than the clock, so it must not
    // keep pointing to it.
    scene().services().lend<WallClock>(nullptr);
}

TEST_F(ScreenShapesTest, PlayHudAndFieldShowWholeOnEveryShape) {
    ASSERT_TRUE(game->field().loadout->StartButton->click());
    game->frame();
    ASSERT_TRUE(game->inState("GameInProgress"));
    for (const ScreenShape& shape : kShapes) {
        use(shape);
        expectLaidOut(shape, "play");
        expectFieldInView(std::string(shape.name) + " play");
        // The pens' counts float over the field below the HUD bar, never under it.
        float hudBottom = camera().pixelHeight();
        // The first level's hints (the hand over the joystick, the line under the bar) are not
        // part of the bar.
        for (const Element& e : visibleElements()) {
            if (e.node->name() == "DragHint" || e.node->name() == "PushHint") continue;
            hudBottom = std::min(hudBottom, e.box.y);
        }
        for (const Finish* pen : game->field().pens) {
            if (!pen->node().activeInHierarchy() || !pen->DeliveryText) continue;
            const Vec3 at = camera().worldToScreenPoint(pen->DeliveryText->node().worldPosition());
            EXPECT_LT(at.y, hudBottom) << shape.name << ": the count of " << pen->node().name();
        }
        // The line under the bar reads on the grass beyond the field, not across its far fence.
        const float fenceTop = farFenceTop();
        for (const Element& e : visibleElements()) {
            if (e.node->name() != "PushHint") continue;
            EXPECT_GT(e.box.y, fenceTop) << shape.name << ": " << describe(e);
        }
    }
}

TEST_F(ScreenShapesTest, WinAndLosePanelsShowWholeOnEveryShape) {
    ASSERT_TRUE(game->field().loadout->StartButton->click());
    game->frame();
    game->field().play->Win();
    ASSERT_TRUE(game->inState("Win"));
    // The tally runs first; the panel is complete once its next-level control shows.
    runUntil([&] { return game->field().win->NextLevelButton->node().activeInHierarchy(); });
    for (const ScreenShape& shape : kShapes) {
        use(shape);
        expectPensShown(shape, "the win panel");
    }

    ASSERT_TRUE(game->field().win->GoLoadoutButton->click());
    runUntil([&] { return game->inState("Loadout"); });
    game->frame();
    ASSERT_TRUE(game->field().loadout->StartButton->click());
    game->frame();
    game->field().play->GameOver();
    ASSERT_TRUE(game->inState("GameOver"));
    runUntil([&] { return game->field().lose->RestartButton->node().activeInHierarchy(); });
    for (const ScreenShape& shape : kShapes) {
        use(shape);
        expectLaidOut(shape, "the lose panel");
    }
}

// Record 17 places a pen beside the field, half way down. When the timer runs out the view of
// the pens shows it with the row, for the player to see which pen was left short, and backed
// away that far it still keeps the far fence below the panel's texts.
TEST_F(ScreenShapesTest, TheTimeOutShowsAPenBesideTheFieldOnEveryShape) {
    reopenAt(17);
    ASSERT_TRUE(game->field().loadout->StartButton->click());
    game->frame();
    ASSERT_TRUE(game->inState("GameInProgress"));
    for (int i = 0; i < 100 * 60 && !game->inState("GameOver"); ++i) game->frame();
    ASSERT_TRUE(game->inState("GameOver"));
    runUntil([&] { return game->field().lose->RestartButton->node().activeInHierarchy(); });
    int beside = 0;
    for (const Finish* pen : game->field().pens)
        if (pen->node().activeInHierarchy() && pen->node().worldPosition().z < 10.0f) ++beside;
    ASSERT_EQ(beside, 1);
    for (const ScreenShape& shape : kShapes) {
        use(shape);
        expectPensShown(shape, "the lose panel of record 17");
    }
}
