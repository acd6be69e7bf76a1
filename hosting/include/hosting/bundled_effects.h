#pragma once

// The four built-in effects.
#include "hosting/bundled_compressor_instance.h"
#include "hosting/bundled_gain_instance.h"
#include "hosting/bundled_limiter_instance.h"
#include "hosting/bundled_noise_gate_instance.h"
