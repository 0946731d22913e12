#pragma once
#include <cstddef>
#include <unordered_set>
#include <vector>

#include "platform/math/math_types.h"

class SceneNode;

namespace VelmoEngine::Scripts::Pooling {

// Free clones of one template, handed out last-in first-out, and a record of the clones handed
// out so that they can all be taken back at once. Clones live at the scene root of the
// template's scene and are never destroyed by the pool.
class ObjectPool {
public:
    // Pre-fills `initialSize` inactive clones (none when below 1).
    ObjectPool(SceneNode& templateNode, int initialSize);
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // A clone, inactive, at that world pose; the pool grows when it has no free clone.
    SceneNode& Get();
    SceneNode& Get(const Vec3& position);
    SceneNode& Get(const Vec3& position, const Quat& rotation);

    bool HasFreeInstance() const { return !FreeInstances.empty(); }

    // Detaches (keeping the world pose), deactivates and stacks obj; a node already free is left
    // alone. Whatever is freed becomes a free clone of this pool, wherever it came from.
    void Free(SceneNode& obj);
    // Frees every clone ever handed out, in the order they were first handed out.
    void FreeAll();

    const SceneNode& Template() const { return *TemplateToPool; }
    size_t FreeCount() const { return FreeInstances.size(); }

protected:
    std::vector<SceneNode*> FreeInstances;  // the back is the top of the stack
    SceneNode* TemplateToPool;

private:
    SceneNode& Clone();
    void Record(SceneNode& node);

    // A clone taken again is not entered twice: FreeAll frees each clone once either way, and
    // the record stays as long as the number of distinct clones instead of growing per take.
    std::vector<SceneNode*> _instances;
    std::unordered_set<const SceneNode*> _recorded;
    // Mirrors FreeInstances, so that Free tells a free clone in constant time and FreeAll stays
    // linear in the number of clones.
    std::unordered_set<const SceneNode*> _free;
};

}  // namespace VelmoEngine::Scripts::Pooling
