// A built-in scene for trying the renderer without level files: two islands,
// houses, trees, a walking character with a swaying stack, and a money pile,
// filled up to about the number of objects asked for (--demo-scene N).
#pragma once

namespace tt {
class Scene;
}

namespace tt::desktop {

// Adds the scene's objects, a camera tagged "MainCamera" among them; returns how many.
int BuildDemoScene(Scene& scene, int objectCount);

}  // namespace tt::desktop
