// The address sanitizer's options for the game and the game host's tests, which draw through GL drivers opened
// by dlopen.
//
// Those drivers' thread-local storage is dynamic; this sanitizer's tracking of such blocks misreads their
// bounds on this C library and crashes the leak check at exit ("Tracer caught signal 11" after a bogus
// "DTLS" range), depending only on where things happen to lie in memory. The leak check then scans static
// thread-local storage only.
extern "C" const char* __asan_default_options()
{
	return "intercept_tls_get_addr=0";
}
