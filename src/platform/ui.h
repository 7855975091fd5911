// Placeholder: filled in by its own change.
#pragma once

namespace tt {
class Scene;
class Input;
class UiSystem {
public:
    void ProcessInput(Input& input, Scene& scene) { (void)input; (void)scene; }
};
}  // namespace tt
