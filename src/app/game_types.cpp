/*
 * Calls one registration function per game module, in a fixed order, and a static flag makes later
 * calls do nothing.
 */
#include "app/game_types.h"

#include "analytics/analytics_registration.h"
#include "camera/camera_registration.h"
#include "carrying/carrying_registration.h"
#include "core/core_registration.h"
#include "feedback/feedback_registration.h"
#include "guidance/guidance_registration.h"
#include "houses/houses_registration.h"
#include "player/player_registration.h"
#include "sites/sites_registration.h"

namespace tt {

void RegisterGameTypes() {
    static bool done = false;
    if (done) return;
    // The flag is set before the calls, so a call made from inside a module's registration returns
    // at once instead of recursing.
    done = true;
    RegisterCoreComponents();
    RegisterFeedbackComponents();
    RegisterAnalyticsComponents();
    RegisterPlayerComponents();
    RegisterCarryingComponents();
    RegisterSitesComponents();
    RegisterHousesComponents();
    RegisterGuidanceComponents();
    RegisterCameraComponents();
}

}  // namespace tt
