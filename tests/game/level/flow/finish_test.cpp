#include "game/level/flow/finish.h"
#include "game/level/flow/pen_builder.h"

#include <gtest/gtest.h>

#include "framework/managers/game_manager.h"
#include "game/level/flow/level_manager.h"
#include "game/level/flow/progress.h"
#include "platform/render/renderer.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

using VelmoEngine::Scripts::Managers::GameManager;

namespace {
const ColorRGBA kRed(1, 0, 0, 1), kBlue(0, 0, 1, 1);

class FinishTest : public ::testing::Test {
protected:
    void SetUp() override {
        gm = &scene.createNode("Game").addComponent<GameManager>();
        gm->ColorTextureMappings = {{kRed, ColorBytes{255, 0, 0, 255}, &redMaterial},
                                    {kBlue, ColorBytes{0, 0, 255, 255}, &blueMaterial}};
        levels = &scene.createNode("Level").addComponent<LevelManager>();
        for (int i = 0; i < 2; ++i) pens.push_back(&makePen("Pen" + std::to_string(i)));
        levels->SetFinishes(pens);
    }

    // The field's pen, floor and figure on one shared material.
    Finish& makePen(const std::string& name) {
        PenLooks looks;
        looks.floor = looks.figure = looks.walls = &shared;
        return PenBuilder::build(scene, name, Vec3(0, 0, 0), 0, PenLayout::standard(7.5f, 6), &looks);
    }

    Scene scene;
    Material shared{"shared", ColorRGBA(1, 1, 1, 1)}, redMaterial{"red"}, blueMaterial{"blue"};
    GameManager* gm = nullptr;
    LevelManager* levels = nullptr;
    std::vector<Finish*> pens;
};
}  // namespace

TEST_F(FinishTest, PensTakeRegistryColoursAtCreationWithoutTintingSharedMaterials) {
    scene.start();
    EXPECT_TRUE(approxEqual(pens[0]->FlockAgentColor, kRed));
    EXPECT_TRUE(approxEqual(pens[1]->FlockAgentColor, kBlue));
    EXPECT_TRUE(approxEqual(pens[1]->ProgressZone()->FlockAgentColor, kBlue));
    const auto* plane = pens[1]->node().child(0)->getComponent<Renderer>();
    EXPECT_TRUE(approxEqual(plane->material(0)->color, kBlue));
    EXPECT_TRUE(approxEqual(shared.color, ColorRGBA(1, 1, 1, 1)));
    const auto* sheep = pens[1]->node().child(1)->child(0)->getComponent<Renderer>();
    EXPECT_EQ(sheep->material(0), &blueMaterial);
}

TEST_F(FinishTest, PlacementActivatesZeroesAndMovesOnlyTheTopPlacements) {
    scene.start();
    Finish& pen = *pens[0];
    pen.node().setActive(false);
    pen.MinRequiredAgent = 4;
    pen.CurrentAgent = 2;
    pen.IncreaseSheepScale();
    pen.node().setLocalPosition(Vec3(-30, 0, 5));
    pen.node().setLocalRotation(quatFromEuler(Vec3(0, 90, 0)));

    pen.SetPlacement(FinishPlacement::LeftCenter);
    EXPECT_TRUE(pen.node().activeSelf());
    EXPECT_EQ(pen.MinRequiredAgent, 0);
    EXPECT_EQ(pen.CurrentAgent, 0);
    EXPECT_FLOAT_EQ(pen.FillImage->fillAmount(), 0.0f);
    EXPECT_EQ(pen.node().child(1)->localScale(), Vec3(1, 1, 1));
    EXPECT_EQ(pen.node().localPosition(), Vec3(-30, 0, 5)) << "side placements keep the pen where it is";

    pen.SetPlacement(FinishPlacement::TopRight);
    EXPECT_EQ(pen.node().localPosition(), Vec3(12, 0, 24));
    EXPECT_NEAR(std::abs(glm::dot(pen.node().worldRotation(), identityQuat())), 1.0f, 1e-6f);
}

TEST_F(FinishTest, RequirementsGoToTheFirstPenOfTheColour) {
    scene.start();
    for (Finish* p : pens) p->SetPlacement(FinishPlacement::TopCenter);
    pens[1]->SetColor(kRed, &redMaterial);  // two pens of the same colour
    for (int i = 0; i < 5; ++i) levels->AddFinishRequirement(kRed);
    levels->AddFinishRequirement(ColorRGBA(0, 1, 0, 1));  // no pen of that colour
    EXPECT_EQ(pens[0]->MinRequiredAgent, 5);
    EXPECT_EQ(pens[0]->DeliveryText->text(), "5");
    EXPECT_EQ(pens[1]->MinRequiredAgent, 0);
    EXPECT_EQ(levels->CurrentScore(), 0);
    pens[0]->CurrentAgent = 10;
    pens[1]->CurrentAgent = 20;
    EXPECT_EQ(levels->CurrentScore(), 30);
}
