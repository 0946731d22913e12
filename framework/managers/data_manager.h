#pragma once
#include <optional>
#include <string>
#include <vector>

#include "framework/tools/persistent_singleton.h"

namespace VelmoEngine::Scripts::Managers {

// The player's progress in memory, mirrored to the save file. The file is read once; from then
// on the values here are the authority and the file follows them.
class DataManager : public Tools::PersistentSingleton<DataManager> {
public:
    COMPONENT_CLONE(DataManager)

    int Coins = 0;
    int Level = 1;
    int HighScore = 0;
    int MaxStackCount = 3;
    int FirstCubeValue = 2;
    float Income = 1.0f;
    // None until data is loaded; a load without a file makes an empty list.
    std::optional<std::vector<std::string>> UnlockedPlayers;

    void onCreate() override;
    void onAppPause(bool pauseStatus) override;
    void onAppQuit() override;

    void LoadData();
    void SaveData();
    void ResetCoins(bool save);
    void AddCoins(int amount, bool save);
    void RemoveCoins(int amount, bool save);
    void IncreaseMaxStackCount();
    void IncreaseFirstCubeValue();
    void IncreaseIncome();
    void UnlockPlayer(const std::string& player, bool save);
    bool CheckPlayer(const std::string& player) const;

    bool IsLoaded() const { return _loaded; }
    const std::string& FileName() const { return _fileName; }
    void SetFileName(std::string fileName) { _fileName = std::move(fileName); }
    void SetInitialCoins(int coins) { _initialCoins = coins; }
    void SetGetSavedDataOnAwake(bool load) { _getSavedDataOnAwake = load; }

private:
    bool _getSavedDataOnAwake = true;
    std::string _fileName = "Velmo.dat";
    int _initialCoins = 0;
    bool _loaded = false;
    // The save file was there but could not be read: it may hold real progress, so nothing is
    // written over it while anything stays at its path.
    bool _holdSaves = false;
};

}  // namespace VelmoEngine::Scripts::Managers
