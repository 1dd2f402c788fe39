// What ThreadSanitizer is to ignore in builds that enable it: memory accesses made inside OpenAL Soft.
//
// OpenAL Soft is not built with ThreadSanitizer. It hands source and buffer updates to its own mixing
// thread through lock-free atomics that the sanitizer cannot see, so the copies it makes on either side
// (through intercepted memcpy and allocation calls) look like races. The engine's own accesses are all
// instrumented and stay checked. In other builds nothing calls this function.

extern "C" __attribute__((visibility("default"), used)) const char* __tsan_default_suppressions()
{
	return "called_from_lib:libopenal.so.1\n";
}
