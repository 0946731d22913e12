/*
 * Copies the save record into public fields once and writes those fields back as a whole record.
 * onCreate normally triggers the load; pausing, quitting and the Increase methods save, while the
 * coin and unlock methods save only if their caller asks. Changes made with save false therefore
 * reach the file with the next save that goes through. An unreadable save file blocks writing
 * through _holdSaves until it is gone.
 */
#include "framework/managers/data_manager.h"

#include <algorithm>

#include "framework/managers/helpers/save_load_manager.h"

namespace VelmoEngine::Scripts::Managers {

using Helpers::SaveLoadManager;

void DataManager::onCreate() {
    PersistentSingleton::onCreate();
    if (_getSavedDataOnAwake) LoadData();
}

void DataManager::onAppPause(bool pauseStatus) {
    if (pauseStatus) SaveData();
}

void DataManager::onAppQuit() {
    SaveData();
}

void DataManager::LoadData() {
    // A second load would put the file's older values over progress made since the first.
    if (_loaded) return;
    // A damaged file has been reported and kept aside by the loader, an unreadable one reported
    // and left in place; like a missing one they leave the new-player values.
    const auto result = SaveLoadManager::Load(_fileName, SaveLoadManager::DefaultFolderName);
    _holdSaves = result.status == Helpers::GameDataLoadStatus::Unreadable;
    if (result.data) {
        const GameData& data = *result.data;
        Coins = data.Coins;
        Level = data.Level;
        HighScore = data.HighScore;
        // Zero or less gives the new-player value, so a record holding 0, 2 and 0.5 loads as 3, 2
        // and 0.5.
        MaxStackCount = data.MaxStackCount > 0 ? data.MaxStackCount : 3;
        FirstCubeValue = data.FirstCubeValue > 0 ? data.FirstCubeValue : 2;
        Income = data.Income > 0.0f ? data.Income : 1.0f;
        UnlockedPlayers = data.UnlockedPlayers;
    } else {
        MaxStackCount = 3;
        FirstCubeValue = 2;
        Income = 1.0f;
        UnlockedPlayers = std::vector<std::string>{};
    }
    if (Level == 0) Level = 1;
    _loaded = true;
}

void DataManager::SaveData() {
    // The load reported the hold once; saving resumes only when the unreadable file is gone.
    if (_holdSaves && SaveLoadManager::Exists(_fileName, SaveLoadManager::DefaultFolderName)) return;
    // Cleared before writing: left set, it would make the file written below block later saves.
    _holdSaves = false;
    GameData data;
    data.Coins = Coins;
    data.Level = Level;
    data.HighScore = HighScore;
    data.UnlockedPlayers = UnlockedPlayers;
    data.MaxStackCount = MaxStackCount;
    data.FirstCubeValue = FirstCubeValue;
    data.Income = Income;
    SaveLoadManager::Save(data, _fileName, SaveLoadManager::DefaultFolderName);
}

void DataManager::ResetCoins(bool save) {
    Coins = _initialCoins;
    if (save) SaveData();
}

void DataManager::AddCoins(int amount, bool save) {
    Coins += amount;
    if (save) SaveData();
}

void DataManager::RemoveCoins(int amount, bool save) {
    Coins -= amount;
    if (save) SaveData();
}

void DataManager::IncreaseMaxStackCount() {
    MaxStackCount += 1;
    SaveData();
}

void DataManager::IncreaseFirstCubeValue() {
    // Doubling from 2 gives 4, 8, 16, 32 and, since 32 still passes, 64; there it stops and
    // nothing is saved.
    if (FirstCubeValue > 32) return;
    FirstCubeValue *= 2;
    SaveData();
}

void DataManager::IncreaseIncome() {
    Income += 0.1f;
    SaveData();
}

void DataManager::UnlockPlayer(const std::string& player, bool save) {
    // CheckPlayer reads a missing list as nobody unlocked, so the list must exist before push_back
    // goes through the optional.
    if (!UnlockedPlayers) UnlockedPlayers = std::vector<std::string>{};
    if (!CheckPlayer(player)) UnlockedPlayers->push_back(player);
    if (save) SaveData();
}

bool DataManager::CheckPlayer(const std::string& player) const {
    if (!UnlockedPlayers) return false;
    return std::find(UnlockedPlayers->begin(), UnlockedPlayers->end(), player) != UnlockedPlayers->end();
}

}  // namespace VelmoEngine::Scripts::Managers
