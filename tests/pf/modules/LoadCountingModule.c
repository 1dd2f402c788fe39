/* A module of the tests' own: each time the system loads it, it adds one to a count kept in the environment. */
#include <stdio.h>
#include <stdlib.h>

/* The environment variable that counts the loads: unlike the module's own data, it outlives an unload. */
#define LOAD_COUNT_VARIABLE "LOAD_COUNTING_MODULE_LOADS"

__attribute__((constructor)) static void countLoad(void)
{
	const char* count = getenv(LOAD_COUNT_VARIABLE);
	char text[16];
	snprintf(text, sizeof(text), "%d", (count ? atoi(count) : 0) + 1);
	setenv(LOAD_COUNT_VARIABLE, text, 1);
}

/* The entry point the tests look up. */
__attribute__((visibility("default"))) int loadCountingModuleEntry(void)
{
	return 1;
}
