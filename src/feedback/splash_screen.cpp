#include "feedback/splash_screen.h"

#include "platform/scene/engine.h"

namespace tt {

void SplashScreenController::Start() {
    StartRoutine(LoadAfterSplash());
}

Routine SplashScreenController::LoadAfterSplash() {
    // Real time: the splash lasts one second whatever the game speed.
    co_await WaitRealSeconds(1);
    engine().LoadLevel(sceneIndexToLoad);
}

}  // namespace tt
