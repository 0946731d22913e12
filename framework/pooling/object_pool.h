#pragma once
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/ref.h"
#include "platform/math/math_types.h"

class Scene;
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

    bool HasFreeInstance() const;

    // Detaches (keeping the world pose), deactivates and stacks obj; a node already free is left
    // alone. Whatever is freed becomes a free clone of this pool, wherever it came from.
    void Free(SceneNode& obj);
    // Frees every clone ever handed out, in the order they were first handed out.
    void FreeAll();

    // Null once the template has been destroyed.
    const SceneNode* Template() const { return TemplateToPool; }
    size_t FreeCount() const;

protected:
    // The back is the top of the stack. A clone destroyed by someone else leaves an empty entry.
    std::vector<Ref<SceneNode>> FreeInstances;
    Ref<SceneNode> TemplateToPool;

private:
    SceneNode& Clone();
    void Record(SceneNode& node);

    // A clone taken again is not entered twice: FreeAll frees each clone once either way, and
    // the record stays as long as the number of distinct clones instead of growing per take.
    std::vector<Ref<SceneNode>> _instances;
    std::unordered_set<const SceneNode*> _recorded;
    // Mirrors FreeInstances, so that Free tells a free clone in constant time and FreeAll stays
    // linear in the number of clones.
    std::unordered_set<const SceneNode*> _free;
    Scene* _scene;
    std::string _templateName;
};

}  // namespace VelmoEngine::Scripts::Pooling
