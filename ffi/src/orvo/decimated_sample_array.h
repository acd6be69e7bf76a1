#pragma once

#include <vector>

#include "orvo/buffer/decimated_sample.h"

// The list behind an OrvoDecimatedSampleArray handle.
struct OrvoDecimatedSampleArray {
  std::vector<orvo::DecimatedSample> samples;
};
