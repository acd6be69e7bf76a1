#pragma once

#include "halvory/log.h"

namespace orvo {

using halvory::log_line;

}  // namespace orvo
