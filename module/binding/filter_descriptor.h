// The static records the module hands to the host at registration.
#pragma once

#include "host_interface.h"

namespace vasquil {

extern const FilterDescriptor filterDescriptor;

}  // namespace vasquil
