// The main thread's floating-point mode as the handset's FPU runs: denormals flushed to zero, no traps.
#include "framework/FloatingPointMode.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace framework
{

namespace
{
#if defined(__x86_64__) || defined(__i386__)
const unsigned MXCSR_FLUSH_TO_ZERO = 0x8000;
const unsigned MXCSR_DENORMALS_ARE_ZERO = 0x0040;
const unsigned MXCSR_ALL_EXCEPTIONS_MASKED = 0x1F80;
#elif defined(__aarch64__)
const unsigned long FPCR_FLUSH_TO_ZERO = 1ul << 24;
const unsigned long FPCR_DEFAULT_NAN = 1ul << 25;
const unsigned long FPCR_TRAP_ENABLES = 0x9F00;
#endif
} // namespace

unsigned setHandsetFloatingPointMode()
{
#if defined(__x86_64__) || defined(__i386__)
	// The register is read and changed as a whole: flush-to-zero and denormals-are-zero are added,
	// and every exception mask bit is set. The untouched value is returned so that restoring puts
	// back the rounding mode and flags too.
	const unsigned previous = _mm_getcsr();
	_mm_setcsr(previous | MXCSR_FLUSH_TO_ZERO | MXCSR_DENORMALS_ARE_ZERO | MXCSR_ALL_EXCEPTIONS_MASKED);
	return previous;
#elif defined(__aarch64__)
	unsigned long fpcr;
	__asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
	// Flush-to-zero and default NaN are set, and the trap-enable bits are cleared.
	const unsigned long mode = (fpcr | FPCR_FLUSH_TO_ZERO | FPCR_DEFAULT_NAN) & ~FPCR_TRAP_ENABLES;
	__asm__ volatile("msr fpcr, %0" : : "r"(mode));
	return static_cast<unsigned>(fpcr);
#else
	// Other architectures change nothing and return 0, which restoreFloatingPointMode ignores.
	return 0;
#endif
}

void restoreFloatingPointMode(unsigned mode)
{
#if defined(__x86_64__) || defined(__i386__)
	// The whole saved register is written back, status flags included.
	_mm_setcsr(mode);
#elif defined(__aarch64__)
	const unsigned long fpcr = mode;
	__asm__ volatile("msr fpcr, %0" : : "r"(fpcr));
#else
	(void)mode;
#endif
}

} // framework
