#pragma once

#include "halvory/log.h"

namespace kelto {

using halvory::log_line;

}  // namespace kelto
