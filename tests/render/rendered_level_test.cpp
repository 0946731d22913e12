/*
 * Plays the first level in a real game session and draws it offscreen through OpenGL ES, then
 * judges the result by its pixels, the renderer's counters or the PNG written. The fixture opens a
 * hidden window, starts the renderer in its context and brings the session into play before each
 * test. Tests find things in the picture by projecting world positions through a copy of the
 * scene's camera and flipping the row. The counters describe the latest draw, so a draw has to
 * come before they are read.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/render/gl_renderer.h"
#include "app/render/gl_window.h"
#include "app/render/model_builder.h"
#include "app/render/png_screen_capture.h"
#include "app/session/game_session.h"
#include "game/flock/flock_agent.h"
#include "game/level/flow/finish.h"
#include "game/level/hud/delivery_feedback.h"
#include "game/level/hud/level_hints.h"
#include "game/states/loadout_state.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/virtual_camera_rig.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace {
constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct Image {
    std::vector<uint8_t> rgba;
    ColorBytes at(int x, int y) const {
        // Four bytes per pixel, row after row: pixel (1, 1) starts at (540 + 1) * 4 = 2164. The
        // caller keeps x and y inside the picture, as nothing is checked here.
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
        return ColorBytes{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// Each channel may differ by up to the tolerance, inclusive. Alpha is not compared.
bool close(ColorBytes a, const ColorRGBA& b, int tolerance) {
    const ColorBytes e = b.toBytes();
    return std::abs(a.r - e.r) <= tolerance && std::abs(a.g - e.g) <= tolerance &&
           std::abs(a.b - e.b) <= tolerance;
}

// Whether a colour near `expected` shows within `radius` pixels of where `world` projects.
bool colourNear(const Image& image, const Camera& camera, Vec3 world, const ColorRGBA& expected, int radius) {
    const Vec3 screen = camera.worldToScreenPoint(world);
    // Points behind the camera can still project to plausible x and y. Written as a negation, the
    // test also turns away a NaN depth.
    if (!(screen.z > 0)) return false;
    const int cx = static_cast<int>(std::lround(screen.x));
    // Screen y grows upwards while picture rows run from the top, so y = 0 becomes row 959.
    const int cy = kHeight - 1 - static_cast<int>(std::lround(screen.y));
    // The square is cut to the picture. For a point further outside than the radius nothing is
    // left to search, and the answer is false.
    for (int y = std::max(0, cy - radius); y <= std::min(kHeight - 1, cy + radius); ++y)
        for (int x = std::max(0, cx - radius); x <= std::min(kWidth - 1, cx + radius); ++x)
            if (close(image.at(x, y), expected, 40)) return true;
    return false;
}

// Level 1 started as a player starts it, a second into play, drawn offscreen.
class RenderedLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's saved data.
        // The folder is emptied first, since ids are reused and old progress would change which
        // level starts.
        dataDir = std::filesystem::temp_directory_path() / ("herding-render-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        std::string error;
        GlWindow::Options options;
        options.width = kWidth;
        options.height = kHeight;
        options.visible = false;
        ASSERT_TRUE(window.open(options, error)) << "no GL ES 3 context for the render tests: " << error;
        renderer = std::make_unique<GlRenderer>();
        ASSERT_TRUE(renderer->init(error)) << "the renderer cannot start: " << error;
        SessionOptions session;
        session.assetDir = HERDING_ASSET_DIR;
        session.dataDir = dataDir.string();
        game = std::make_unique<GameSession>(session);
        // Waits for the menu for at most 600 frames, so a session that never gets there fails the
        // checks below instead of hanging.
        for (int i = 0; i < 600 && !game->inState("Loadout"); ++i) game->frame();
        game->frame();
        ASSERT_TRUE(game->field().loadout->StartButton->click());
        for (int i = 0; i < 60; ++i) game->frame();
        ASSERT_TRUE(game->inState("GameInProgress"));
    }

    // Also runs when SetUp stopped early, so either pointer may be null here. The renderer goes
    // while the window member, and with it the GL context, still exists.
    void TearDown() override {
        game.reset();
        renderer.reset();
        std::filesystem::remove_all(dataDir);
    }

    Image draw() {
        Image image;
        EXPECT_TRUE(renderer->renderToImage(game->scene(), kWidth, kHeight, image.rgba));
        return image;
    }

    // The scene's camera as it drew the picture.
    Camera camera() {
        // A copy, so setting the picture's size here leaves the scene's own camera as it was.
        Camera c = game->scene().service<VirtualCameraRig>().camera();
        c.setViewportSize(kWidth, kHeight);
        return c;
    }

    std::filesystem::path dataDir;
    // Declared before the renderer so that it is destroyed after it.
    GlWindow window;
    std::unique_ptr<GlRenderer> renderer;
    std::unique_ptr<GameSession> game;
};
}  // namespace

TEST_F(RenderedLevelTest, PictureShowsThePenAndTheSheepInTheirColours) {
    const Image image = draw();
    ASSERT_EQ(image.rgba.size(), static_cast<size_t>(kWidth) * kHeight * 4);
    std::set<uint32_t> colours;
    // Every 37th pixel is sampled, about 14,000 of 518,400. As 540 is not a multiple of 37, the
    // sampled columns shift from row to row.
    for (size_t i = 0; i < image.rgba.size(); i += 4 * 37)
        colours.insert(image.rgba[i] | image.rgba[i + 1] << 8 | image.rgba[i + 2] << 16);
    EXPECT_GT(colours.size(), 20u) << "the picture is nearly blank";

    const Camera cam = camera();
    int pens = 0;
    for (const Finish* pen : game->field().pens) {
        if (!pen->node().activeInHierarchy()) continue;
        ++pens;
        // A darker floor of the pen's colour inside a rim of the full colour.
        EXPECT_TRUE(colourNear(image, cam, pen->node().worldPosition(),
                               ModelBuilder::penFloorColor(pen->FlockAgentColor), 6))
            << "pen floor missing at " << pen->node().name();
        // The offset runs along the pen's own x axis, so it has to be turned with the pen before
        // it is added.
        const Vec3 rim = pen->node().worldPosition() + pen->node().worldRotation() * Vec3(3.57f, 0, 0);
        EXPECT_TRUE(colourNear(image, cam, rim, pen->FlockAgentColor, 4))
            << "pen colour missing on the rim of " << pen->node().name();
    }
    EXPECT_GE(pens, 1);

    std::vector<FlockAgent*> agents;
    game->scene().findObjectsOfType(agents);
    int sheep = 0, seen = 0;
    for (const FlockAgent* agent : agents) {
        if (!agent->node().compareTag("Sheep") || !agent->ColorMesh) continue;
        const auto* body = agent->ColorMesh->getComponent<Renderer>();
        if (!body || !body->isLive() || !body->material(0)) continue;
        ++sheep;
        // Extents are half sizes, so 1.4 of them is 70% of the body's height, a point on the upper
        // body if the node stands at its feet. Half a unit of extent gives 0.7 above the node.
        const Vec3 back = agent->node().worldPosition() + Vec3(0, body->localBoundsExtents.y * 1.4f, 0);
        seen += colourNear(image, cam, back, body->material(0)->color, 5) ? 1 : 0;
    }
    ASSERT_GT(sheep, 0);
    // Sheep may hide one another; most of them must show their wool where they stand.
    EXPECT_GE(seen * 4, sheep * 3) << seen << " of " << sheep << " sheep show their colour";
}

TEST_F(RenderedLevelTest, BusyFrameStaysWithinTheDrawCallBudget) {
    draw();
    EXPECT_GT(renderer->lastInstances(), 50u);
    EXPECT_LE(renderer->lastDrawCalls(), 20u);
}

TEST_F(RenderedLevelTest, TheFirstLevelsHandAndADeliveryBurstShowWithinTheBudget) {
    draw();
    ASSERT_TRUE(game->field().hints->DragHintShown());
    const SceneNode* hand = game->scene().findNode("DragHint");
    const Canvas* canvas = Canvas::of(*hand);
    ASSERT_NE(canvas, nullptr);
    std::array<Vec2, 4> corners;
    ASSERT_TRUE(hand->getComponent<RectTransform>()->screenCorners(*canvas, corners));
    // The corners are in the pixels of the scene's own camera; the picture is drawn at our size,
    // of the same shape.
    const Camera& own = game->scene().service<VirtualCameraRig>().camera();
    const Vec2 toPicture(static_cast<float>(kWidth) / static_cast<float>(own.pixelWidth()),
                         static_cast<float>(kHeight) / static_cast<float>(own.pixelHeight()));
    // Half way along the edge from corner 0 to corner 3 and a quarter along the edge from corner 0
    // to corner 1. Corners 0, 3 and 1 at (100, 200), (200, 200) and (100, 400) give (150, 250);
    // with a camera twice the picture's size that becomes (75, 125), read from row 834.
    const Vec2 palm =
        (corners[0] + (corners[3] - corners[0]) * 0.5f + (corners[1] - corners[0]) * 0.25f) * toPicture;
    const Image picture = draw();
    EXPECT_TRUE(close(picture.at(static_cast<int>(palm.x), kHeight - 1 - static_cast<int>(palm.y)),
                      ColorRGBA(1, 0.86f, 0.72f, 1), 30))
        << "the hand's palm is drawn";

    Finish* pen = nullptr;
    for (Finish* p : game->field().pens)
        if (p->node().activeInHierarchy()) pen = p;
    ASSERT_NE(pen, nullptr);
    // Taken from the draw just above, before the burst exists, so that the later count can be
    // compared with it.
    const size_t instancesBefore = renderer->lastInstances();
    game->field().deliveryFeedback->OnSheepCounted(*pen);
    game->frame();
    draw();
    EXPECT_GE(renderer->lastInstances(), instancesBefore + 10) << "the burst's sparks are drawn";
    EXPECT_LE(renderer->lastDrawCalls(), 20u);
}

TEST_F(RenderedLevelTest, CaptureWritesThePngAtItsResolutionFactor) {
    PngScreenCapture capture;
    const std::string path = (dataDir / "shots" / "frame.png").string();
    // This call only takes the request; the file is looked for after the flush, which draws the
    // scene. Half the size at factor 2 must give the full 540 by 960.
    ASSERT_TRUE(capture.capture(path, 2));
    capture.flush(*renderer, game->scene(), kWidth / 2, kHeight / 2);
    ASSERT_TRUE(std::filesystem::exists(path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // A PNG opens with an 8-byte signature, then the header chunk's length and type, which puts
    // the width at byte 16 and the height at byte 20.
    unsigned char header[24] = {};
    ASSERT_EQ(std::fread(header, 1, sizeof header, f), sizeof header);
    std::fclose(f);
    // PNG numbers are big-endian: the bytes 0, 0, 2, 28 make 2 * 256 + 28 = 540.
    const auto be32 = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    EXPECT_EQ(header[1], 'P');
    EXPECT_EQ(be32(16), kWidth);
    EXPECT_EQ(be32(20), kHeight);
}

TEST_F(RenderedLevelTest, MissingFontLeavesTextOutWithOneLine) {
    // Must exist before init, which is where the missing font is reported.
    LogCapture log;
    GlRenderer noFont;
    std::string error;
    // A missing font is not a failure to start: init still returns true, and the one error logged
    // names the path.
    ASSERT_TRUE(noFont.init(error, "/nonexistent/font.ttf")) << error;
    EXPECT_EQ(log.count(LogLevel::Error), 1);
    EXPECT_TRUE(log.contains("/nonexistent/font.ttf"));
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(noFont.renderToImage(game->scene(), kWidth, kHeight, pixels));
}
