// The splash level's only behaviour: after one second of real time it hands
// over to the game level, replacing itself.
#pragma once

#include "platform/routines/routine.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class SplashScreenController : public ComponentOf<SplashScreenController> {
public:
    TT_COMPONENT(SplashScreenController);

    int sceneIndexToLoad = 1;  // index in the level list of the level that follows

    void Start() override;
    void Reflect(FieldVisitor& v) override { Field(v, "sceneIndexToLoad", sceneIndexToLoad); }

private:
    Routine LoadAfterSplash();
};

}  // namespace tt
