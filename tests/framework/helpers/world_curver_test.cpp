/*
 * Checks that WorldCurver writes its CurveStrength to the global shader property _CurveStrength in
 * each frame, replacing whatever was there.
 */
#include <gtest/gtest.h>

#include "framework/helpers/world_curver.h"
#include "platform/core/scene.h"
#include "platform/render/shader_globals.h"

using VelmoEngine::Scripts::Helpers::WorldCurver;

TEST(WorldCurver, SetsTheCurveStrengthEveryFrame) {
    Scene scene;
    auto& curver = scene.createNode("curver").addComponent<WorldCurver>();
    scene.start();
    ShaderGlobals& globals = scene.service<ShaderGlobals>();
    // Having an id does not mean having a value, so the property can be looked up before the first
    // tick writes it.
    const int id = globals.propertyId("_CurveStrength");
    EXPECT_FALSE(globals.isSet(id)) << "nothing is set before the first tick";

    scene.frame(0.02f);
    EXPECT_FLOAT_EQ(globals.getFloat(id), 0.01f);

    globals.setFloat(id, 5);
    scene.frame(0.02f);
    EXPECT_FLOAT_EQ(globals.getFloat(id), 0.01f) << "a value set elsewhere is overwritten";

    curver.CurveStrength = -0.05f;
    scene.frame(0.02f);
    EXPECT_FLOAT_EQ(globals.getFloat(id), -0.05f);
}
