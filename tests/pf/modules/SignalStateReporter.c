/* A program of the child program tests: writes the signals it was started with ignored and blocked to its socket. */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* The descriptor its starter gives it its socket on (pf::ChildProgram::CHANNEL_FD). */
#define CHANNEL_FD 3

static int startsWith(const char* line, const char* prefix)
{
	return strncmp(line, prefix, strlen(prefix)) == 0;
}

/* Writes the lines of /proc/self/status that list the ignored (SigIgn) and blocked (SigBlk) signals, then "end". */
int main(void)
{
	static const char END[] = "end\n";
	FILE* status = fopen("/proc/self/status", "r");
	char line[256];
	int failed = status == NULL;
	while (!failed && fgets(line, sizeof(line), status))
	{
		if (startsWith(line, "SigIgn:") || startsWith(line, "SigBlk:"))
			failed = write(CHANNEL_FD, line, strlen(line)) < 0;
	}
	if (status)
		fclose(status);
	return !failed && write(CHANNEL_FD, END, strlen(END)) == (ssize_t)strlen(END) ? 0 : 1;
}
