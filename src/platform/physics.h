// Placeholder: filled in by its own change.
#pragma once

namespace tt {
class Scene;
class PhysicsWorld {
public:
    void Step(Scene& scene, float dt) { (void)scene; (void)dt; }
};
}  // namespace tt
