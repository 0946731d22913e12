#pragma once
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/pooling/pool_registry.h"

namespace VelmoEngine::Scripts::Pooling {

// The pool registry itself: pools by key, kept in the order they were made and never removed.
// A copy (a cloned owner component) keeps the authored InitialObjectCount and starts empty.
class PoolDictionary : public PoolRegistry {
public:
    PoolDictionary() = default;
    PoolDictionary(const PoolDictionary& other);
    PoolDictionary& operator=(const PoolDictionary&) = delete;
    ~PoolDictionary() override;

    // Clones each new pool makes at once.
    int InitialObjectCount = 1;

    ObjectPool* GetOrAddPool(SceneNode* templateNode, const std::optional<std::string>& poolName) override;
    // FreeAll on every pool, in the order the pools were made.
    void FreePools() override;

    ObjectPool* FindPool(const std::string& key) const;
    size_t PoolCount() const { return _pools.size(); }

private:
    std::vector<std::pair<std::string, std::unique_ptr<ObjectPool>>> _pools;
    std::unordered_map<std::string, ObjectPool*> _byKey;
};

}  // namespace VelmoEngine::Scripts::Pooling
