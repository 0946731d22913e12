/*
 * Exercises a per-scene table that gives each shader property name an integer identifier and keeps
 * a float under it. Asking for a name registers it on first use, and the identifier then serves
 * for setting, reading and the is-set query.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "platform/render/shader_globals.h"

TEST(ShaderGlobals, AnIdentifierStaysWithItsName) {
    Scene scene;
    ShaderGlobals& globals = scene.service<ShaderGlobals>();
    const int curve = globals.propertyId("_CurveStrength");
    const int other = globals.propertyId("_Other");
    EXPECT_NE(curve, 0);
    EXPECT_NE(curve, other);
    EXPECT_EQ(globals.propertyId("_CurveStrength"), curve);
    EXPECT_EQ(scene.service<ShaderGlobals>().propertyId("_Other"), other);
    ASSERT_EQ(globals.floats().size(), 2u);
    // An identifier is one more than its entry's index in floats(), which leaves 0 free to mean no
    // property.
    EXPECT_EQ(globals.floats()[static_cast<size_t>(curve - 1)].name, "_CurveStrength");
}

TEST(ShaderGlobals, UnsetValuesReadZeroAndSetOnesReadBack) {
    Scene scene;
    ShaderGlobals& globals = scene.service<ShaderGlobals>();
    const int a = globals.propertyId("_A");
    const int b = globals.propertyId("_B");
    EXPECT_EQ(globals.getFloat(a), 0.0f);
    EXPECT_FALSE(globals.isSet(a));
    globals.setFloat(a, -0.05f);
    EXPECT_EQ(globals.getFloat(a), -0.05f);
    EXPECT_TRUE(globals.isSet(a));
    EXPECT_EQ(globals.getFloat(b), 0.0f);
    EXPECT_FALSE(globals.isSet(b));
}

TEST(ShaderGlobals, UnknownIdentifiersAreReportedAndChangeNothing) {
    Scene scene;
    ShaderGlobals& globals = scene.service<ShaderGlobals>();
    const int a = globals.propertyId("_A");
    globals.setFloat(a, 1.5f);
    LogCapture log;
    globals.setFloat(0, 2.0f);
    // With one name registered, a + 1 is the first identifier past the end and 0 lies below the
    // range. Each refused set logs one error and adds no entry.
    globals.setFloat(a + 1, 3.0f);
    EXPECT_EQ(log.errors().size(), 2u);
    EXPECT_EQ(globals.getFloat(a), 1.5f);
    EXPECT_EQ(globals.getFloat(0), 0.0f);
    EXPECT_EQ(globals.floats().size(), 1u);
}
