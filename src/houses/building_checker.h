// The player's reach for tiles: a trigger volume on the character (with a
// moving-body marker) that makes every volume tagged "Tile" it meets react.
#pragma once

#include "platform/scene/component.h"

namespace tt {

class BuildingChecker : public ComponentOf<BuildingChecker> {
public:
    TT_COMPONENT(BuildingChecker);

    void OnTriggerEnter(Volume& other) override;
};

}  // namespace tt
