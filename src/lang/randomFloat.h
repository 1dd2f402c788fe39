// Uniform random floats from the C library's process-wide generator (the one the scripts seed).
#pragma once

namespace lang
{

// rand() scaled into [0, 1]; the largest values of rand() round up to exactly 1.
float randomFloat();

// min + randomFloat() * (max - min).
float randomFloat(float min, float max);

} // lang
