// One piece of a house plot. A dirt tile is dug away when the player walks
// over it; a floor or wall tile is laid when the player walks over it while
// carrying its resource: the most recently picked-up item of that resource
// leaves the back, flies onto the tile, and the tile drops into place with a
// hammer blow. Each tile saves its own state under keys made of its name and
// its plot's name.
//
// The tile's "renderer" is the first child of the tile that has a visual: the
// tile's own object stays active (its volume is what the player touches), and
// showing or hiding the tile shows or hides that child.
#pragma once

#include <string>

#include "core/joined_key.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"
#include "platform/scene/component.h"
#include "platform/scene/reflection.h"

namespace tt {

class BuildingController;
class ParticleEffect;

class Tile : public ComponentOf<Tile> {
public:
    TT_COMPONENT(Tile);

    enum class TileType : int { Dirt = 0, Floor = 1, Wall = 2 };
    enum class ResourceType : int {
        None = 0,
        Wood = 1,
        Brick = 2
    };  // names used in requiresResource

    TileType tileType = TileType::Floor;
    std::string requiresResource;  // "Wood" or "Brick"
    Handle<BuildingController>
        ownerBuilding;                        // the plot; a dirt tile's is looked up again when dug
    bool isBuildable = false;                 // may be laid: its design was chosen or restored
    bool isBuilt = false;                     // laid; saved under tile name + plot name
    Handle<SceneObject> meshRender;           // the tile's look, shown once laid
    Vec3 startPos;                            // world position at start-up
    bool destroyable = false;                 // a dirt tile that can still be dug
    bool isHologram = false;                  // only a picture: loads nothing, links no hologram
    Handle<SceneObject> mesh;                 // a dirt tile's body, which flies off when dug
    Handle<ParticleEffect> destroyParticle;   // played when dug
    int siblingIndex = 0;                     // index among its siblings (wall tiles)
    Handle<SceneObject> shesabamisiHologram;  // stands for the tile until it is laid
    bool isDestroyed = false;                 // dug away; saved under plot name + tile name
    Handle<SceneObject> wood;                 // the wood item on its way here
    Handle<SceneObject> brick;                // the brick on its way here
    bool miigo = false;                       // the tile has received its resource

    void Start() override;
    void Reflect(FieldVisitor& v) override;

    void Interact();  // touched by the player's building checker

    JoinedKey BuiltKey() const;      // tile name + plot name
    JoinedKey DestroyedKey() const;  // plot name + tile name
    // The tile's look: the first child with a visual, or null.
    SceneObject* FindRenderer() const;
    BuildingController* OwnerThreeLevelsUp() const;  // where a dirt tile's plot is

private:
    void Dig();
    void Lay();
    bool TakeLatest(int resourceIndex, float flightSeconds);  // false: nothing of it is carried
    void PlayLanding();
    void StopHammer();         // the player's hammer bool off
    void MakeBuildParticle();  // the owner's building effect where the tile lies
    void RemoveFromOwnerList();
};

}  // namespace tt
