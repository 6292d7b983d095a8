/*
 * Reports as the application's version the value of LEXICARTA_VERSION.
 */
#include "platform/system_services.h"

namespace platform {

std::string Application::Version() const { return LEXICARTA_VERSION; }

}  // namespace platform
