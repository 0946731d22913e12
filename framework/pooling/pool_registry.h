#pragma once
#include <optional>
#include <string>

class Scene;
class SceneNode;

namespace VelmoEngine::Scripts::Pooling {

class ObjectPool;

// The registry of every object pool of the run, keyed by pool key. The game's level manager is
// the registry and lends itself to its scene; framework code reaches it through Of() so that it
// never names game code.
class PoolRegistry {
public:
    virtual ~PoolRegistry();

    // The pool registered under the key of the chosen name (see PoolNameFor and PoolKey),
    // made from `templateNode` when the key is new. Null only when the key is new and there is
    // no template to clone.
    virtual ObjectPool* GetOrAddPool(SceneNode* templateNode, const std::optional<std::string>& poolName) = 0;
    // Takes back every instance that any pool has handed out.
    virtual void FreePools() = 0;

    // The registry lent to `scene`, or null while there is none ("the level manager exists").
    static PoolRegistry* Of(const Scene& scene);
};

// The caller's name when given (an empty text is a name too), else the template's non-empty
// PoolableObject::PoolName, else the template node's name.
std::string PoolNameFor(const SceneNode& templateNode, const std::optional<std::string>& poolName);

// Removes every "(Clone)", then every " ", then every "(1)", each in one left-to-right pass:
// "Sheep(Clone)" and "Sheep (1)" both give "Sheep".
std::string PoolKey(const std::string& name);

}  // namespace VelmoEngine::Scripts::Pooling
