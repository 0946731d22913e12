/*
 * Checks two UI components, each added to a node of a fresh scene. One test feeds an image's fill
 * amount values in and out of range, and the other sets label colours in one form and reads them
 * back in the other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/scene.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

// NaN must be kept as 0: it fails every ordered comparison, so a clamp written only with
// comparisons could let it through.
TEST(UiImage, FillAmountIsClampedToZeroToOne) {
    struct Case {
        float given, kept;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {{0.3f, 0.3f}, {-0.5f, 0.0f},         {1.7f, 1.0f}, {0.0f, 0.0f},
                          {1.0f, 1.0f}, {std::nanf(""), 0.0f}, {inf, 1.0f},  {-inf, 0.0f}};
    Scene scene;
    auto& image = scene.createNode("bar").addComponent<UiImage>();
    for (const Case& c : cases) {
        image.setFillAmount(c.given);
        EXPECT_EQ(image.fillAmount(), c.kept) << c.given;
    }
}

TEST(TextLabel, ColoursReadAsBytesAndAsFloats) {
    Scene scene;
    auto& label = scene.createNode("popup").addComponent<TextLabel>();
    label.setFaceColor(ColorBytes{231, 208, 23, 255});
    EXPECT_TRUE(approxEqual(label.faceColorRGBA(), ColorRGBA(0.90588236f, 0.8156863f, 0.09019608f, 1.0f)));

    // Half of 255 is 127.5: stored bytes round ties to even.
    label.setOutlineColor(ColorRGBA(0.0f, 1.0f, 2.0f, 0.5f));
    EXPECT_EQ(label.outlineColor(), (ColorBytes{0, 255, 255, 128}));
}
