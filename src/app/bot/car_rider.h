// A ride in the level's car, played through the player's inputs only: the
// character walks onto the car's door pad and waits while it gets in, the car
// is driven to the stop it is not standing at and held there until the stop
// lets the character out, and the character walks into that stop's money
// pile. Then again the other way. It reads where things are, as a player
// sees them, and feeds the joystick and screen touches; it never sets game
// state. The main autopilot leaves the car alone; this one does nothing else.
//
//   bot::CarRider rider(engine);
//   while (rider.rides() < 2) { rider.Tick(); engine.Step(); }
#pragma once

#include <string>

#include "app/bot/guide_follower.h"
#include "app/bot/world_view.h"
#include "platform/base/handle.h"
#include "platform/base/math.h"

namespace tt {
class CarStopPoint;
class Engine;
class MoneyPile;
}  // namespace tt

namespace tt::bot {

class CarRider {
public:
    // Waits while the character choice is on screen: start it on a save
    // where a character is chosen.
    explicit CarRider(Engine& engine);

    void Tick();  // looks, decides and feeds this frame's input; once before each Step

    int rides() const { return rides_; }  // drives ended at a stop
    int piles() const { return piles_; }  // stop piles emptied by walking in
    const std::string& activity() const { return activity_; }

private:
    enum class Phase { ToDoor, Boarding, Driving, GettingOut, ToPile };

    void Walk(Vec3 target);   // the character, relative to the live camera
    void Drive(Vec3 target);  // the car, the same way
    Vec2 AxesToward(Vec3 direction) const;
    void Touch();                    // a tap low on the screen, where the joystick is
    CarStopPoint* NextStop() const;  // the stop the car does not stand at
    MoneyPile* PileBy(const CarStopPoint& stop) const;
    double Now() const;

    Engine& engine_;
    WorldSight sight_;
    GuideFollower guide_;
    Phase phase_ = Phase::ToDoor;
    Handle<CarStopPoint> target_;
    Handle<MoneyPile> pile_;
    bool viaSpawn_ = true;  // walking to the door first passes where the car lets out
    double phaseSince_ = 0;
    double nextTouchAt_ = 0;
    Vec2 axes_;
    int rides_ = 0;
    int piles_ = 0;
    std::string activity_ = "starting";
};

}  // namespace tt::bot
