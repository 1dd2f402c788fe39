// System calls made to fail in a child process, for faults no test can make otherwise (EIO at fsync, say).
#pragma once

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <functional>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testsupport
{

/**
 * A system call (SYS_...) that fails with error. When flags is not 0, only the calls whose argument
 * number flagsArgument (from 0) holds any of those bits fail; the others run.
 */
struct FailingCall
{
	long number;
	int error;
	int flagsArgument = -1;
	unsigned flags = 0;
};

/** Where a child's report starts when the system let it filter no calls. */
const char NO_CALL_FILTER[] = "no call filter: ";

/** Seconds a child may take: one that waits on something is ended by SIGALRM, never left hanging. */
const unsigned FAILING_CALLS_CHILD_SECONDS = 30;

/**
 * Makes this process's calls fail as listed, with the errno of each; false where the system cannot
 * filter calls. For a child process only: it cannot be undone.
 */
inline bool failCalls(const std::vector<FailingCall>& calls)
{
#if defined(__x86_64__) || defined(__aarch64__)
#if defined(__x86_64__)
	const unsigned arch = AUDIT_ARCH_X86_64;
#else
	const unsigned arch = AUDIT_ARCH_AARCH64;
#endif
	std::vector<sock_filter> filter = {
		BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
		BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
		BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
	};
	for (const FailingCall& call : calls)
	{
		const unsigned fail = SECCOMP_RET_ERRNO | (static_cast<unsigned>(call.error) & SECCOMP_RET_DATA);
		filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
		if (call.flags == 0)
		{
			// Not this call: on past the return to the next call's test.
			filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call.number), 0, 1));
			filter.push_back(BPF_STMT(BPF_RET | BPF_K, fail));
			continue;
		}
		// The argument's low word (both systems are little-endian) holds the flags.
		const unsigned argument =
			offsetof(seccomp_data, args) + sizeof(__u64) * static_cast<unsigned>(call.flagsArgument);
		filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call.number), 0, 4));
		filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argument));
		filter.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, call.flags, 0, 1));
		filter.push_back(BPF_STMT(BPF_RET | BPF_K, fail));
		filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
	}
	filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
	sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
	return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
	(void)calls;
	errno = ENOSYS;
	return false;
#endif
}

/**
 * Runs body in a child process whose calls fail as listed, and returns what body returned; this process
 * stays as it was. NO_CALL_FILTER and the errno when the child could not filter its calls; a text saying
 * so when the child did not end by itself.
 */
inline std::string inChildWithFailingCalls(
	const std::vector<FailingCall>& calls, const std::function<std::string()>& body)
{
	int pipeEnds[2];
	if (pipe(pipeEnds) != 0)
		return "<no pipe>";
	const pid_t child = fork();
	if (child == 0)
	{
		close(pipeEnds[0]);
		alarm(FAILING_CALLS_CHILD_SECONDS);
		const std::string said = failCalls(calls) ? body() : NO_CALL_FILTER + std::to_string(errno);
		size_t done = 0;
		for (ssize_t n = 0; done < said.size() && (n = write(pipeEnds[1], said.data() + done, said.size() - done)) > 0;)
			done += static_cast<size_t>(n);
		_exit(done == said.size() ? 0 : 1);
	}
	close(pipeEnds[1]);
	std::string said;
	char buffer[512];
	for (ssize_t got; child > 0 && (got = read(pipeEnds[0], buffer, sizeof(buffer))) > 0;)
		said.append(buffer, static_cast<size_t>(got));
	close(pipeEnds[0]);
	int status = 0;
	if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
		return "<the child failed with status " + std::to_string(status) + "> " + said;
	return said;
}

} // testsupport

/** Ends the running test as skipped when said is a child's report that it could filter no calls. */
#define SKIP_WITHOUT_CALL_FILTER(said)                                                                      \
	do                                                                                                     \
	{                                                                                                      \
		if ((said).rfind(testsupport::NO_CALL_FILTER, 0) == 0)                                             \
			GTEST_SKIP() << "this system lets no process filter its calls (" << (said) << ")";            \
	} while (0)
