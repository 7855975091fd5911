/*
 * Forwards each message unchanged to the platform log as information.
 */
#include "core/logging.h"

#include "platform/base/log.h"

namespace tt {

void Logging::Log(std::string_view message) {
    log::Info(message);
}

}  // namespace tt
