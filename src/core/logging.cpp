#include "core/logging.h"

#include "platform/log.h"

namespace tt {

void Logging::Log(std::string_view message) {
    log::Info(message);
}

}  // namespace tt
