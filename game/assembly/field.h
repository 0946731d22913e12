#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/level/records/game_config.h"
#include "platform/audio/audio_clip.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/storage/data_asset.h"

class CameraManager;
class CharacterShop;
class DailyRewardPanel;
class DeliveryFeedback;
class LevelHints;
class LoseReason;
class PausePanel;
class Button;
class DynamicJoystick;
class Finish;
class Flock;
class GameInProgressState;
class GameOverState;
class LevelManager;
class LoadoutState;
class Multiplier;
class NavigationSurface;
class Player;
class ScoreManager;
class Scene;
class SceneNode;
class WinState;
namespace VelmoEngine::Scripts::Managers {
class GameManager;
class DataManager;
class CharacterManager;
class SoundManager;
}  // namespace VelmoEngine::Scripts::Managers

// What the scene's components point at and the scene does not own: materials, meshes,
// behaviours, clips. It must outlive the scene.
struct FieldAssets {
    std::vector<std::unique_ptr<Material>> materials;
    std::vector<std::unique_ptr<Mesh>> meshes;
    std::vector<std::unique_ptr<DataAsset>> behaviours;
    std::vector<std::unique_ptr<AudioClip>> clips;

    Material& material(const std::string& name, const ColorRGBA& color, const std::string& look = "lit");
    template <class T>
    T& behaviour() {
        auto made = std::make_unique<T>();
        T& ref = *made;
        behaviours.push_back(std::move(made));
        return ref;
    }
};

// The one field scene, as built: the handles that the app, the bot and tests use.
struct Field {
    GameConfig config;
    VelmoEngine::Scripts::Managers::GameManager* gameManager = nullptr;
    VelmoEngine::Scripts::Managers::DataManager* dataManager = nullptr;
    VelmoEngine::Scripts::Managers::SoundManager* soundManager = nullptr;
    LevelManager* levelManager = nullptr;
    ScoreManager* scoreManager = nullptr;
    CameraManager* cameraManager = nullptr;
    Player* player = nullptr;
    DynamicJoystick* joystick = nullptr;
    NavigationSurface* navigationSurface = nullptr;
    LoadoutState* loadout = nullptr;
    GameInProgressState* play = nullptr;
    WinState* win = nullptr;
    GameOverState* lose = nullptr;
    std::vector<Finish*> pens;
    std::vector<Flock*> flocks;
    std::vector<Multiplier*> gates;
    DeliveryFeedback* deliveryFeedback = nullptr;
    LevelHints* hints = nullptr;
    LoseReason* loseReason = nullptr;
    PausePanel* pausePanel = nullptr;
    Button* pauseButton = nullptr;
    VelmoEngine::Scripts::Managers::CharacterManager* characterManager = nullptr;
    CharacterShop* characterShop = nullptr;
    DailyRewardPanel* dailyReward = nullptr;
    // The problems found in the level and tuning files, also written to the log.
    std::vector<std::string> errors;
};

struct FieldOptions {
    std::string assetDir;    // the folder holding levels/, config/, meshes/
    std::string levelsFile;  // empty: <assetDir>/levels/levels.json
    std::string configFile;  // empty: <assetDir>/config/game.json
};

// Builds the field scene in code from the data in assets/: ground, fence lines and bridges,
// pens, flock slots and agent templates, the dog and its joystick, spawners and their
// templates, the state panels with their controls, the HUD and the camera views. Level records
// that ask for more pens or flocks than the scene has, colours outside the registry or meshes
// that cannot be loaded are reported and the broken entries left out.
class FieldBuilder {
public:
    static Field build(Scene& scene, FieldAssets& assets, const FieldOptions& options);
};
