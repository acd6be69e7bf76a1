#pragma once

namespace orvo {

// Conventions shared by the engine, the view models and the waveform: -60 dB is the floor (a
// magnitude of 0), and sliders and meters show (dB + 60) ÷ 60 clamped to 0 … 1.
inline constexpr float decibel_floor = -60.0f;

// 0 exactly gives -60; otherwise 20 log10(m), with no lower clamp.
float magnitude_to_decibel(float magnitude);
// -60 dB or less gives 0; otherwise 10^(d ÷ 20).
float decibel_to_magnitude(float decibel);
// (d + 60) ÷ 60 clamped to 0 … 1; NaN stays NaN.
float normalize_decibel(float decibel);
// n × 60 - 60.
float normalized_to_decibel(float normalized);
// The magnitude a fader's normalized value plays at: 0 is silent, 1 is unity.
float normalized_to_magnitude(float normalized);

}  // namespace orvo
