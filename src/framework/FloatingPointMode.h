// The main thread's floating-point mode as the handset's FPU runs: denormals flushed to zero, no traps.
#pragma once

namespace framework
{

/**
 * Flushes denormal results to zero and treats denormal inputs as zero, with
 * every floating-point trap off (x86-64: MXCSR FTZ and DAZ; 64-bit ARM: FPCR
 * flush-to-zero and default NaN). Returns the previous mode for
 * restoreFloatingPointMode. Affects the calling thread only.
 */
unsigned setHandsetFloatingPointMode();

/** Puts back a mode returned by setHandsetFloatingPointMode. */
void restoreFloatingPointMode(unsigned mode);

} // framework
