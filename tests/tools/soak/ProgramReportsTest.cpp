// The game's programs write their sanitizer reports to the folder the soak names, checked where they end.
#include "pf/ChildProgramReports.h"
#include "soak/GameProcess.h"
#include "soak/ProgramReports.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{

/** Far beyond what a program refusing its command line takes to end, however busy the machine. */
const int END_DEADLINE_SECONDS = 60;
const int POLL_MS = 20;
/**
 * Leak settings under which the runtime's and the libraries' blocks, reachable only from globals, stacks
 * and registers, count as leaks: every leak check then has something to report. The status stays the
 * program's own.
 */
const char FINDING_LEAK_SETTINGS[] = "LSAN_OPTIONS=use_globals=0:use_stacks=0:use_registers=0:use_tls=0:exitcode=0";

TEST(ProgramReportsTest, TheGamesProgramsCheckTheirLeaksWhereTheyEndAndReportToTheFolderNamed)
{
#if !defined(__SANITIZE_ADDRESS__)
	GTEST_SKIP() << "the programs have no sanitizer reports in a build without the address sanitizer";
#endif
	// Started without the game's arguments, each refuses them and ends at once, by its own way out.
	for (const char* program : {ENGINE_ALERTBOX_DIALOG, ENGINE_WEBVIEW_HOST})
	{
		SCOPED_TRACE(program);
		const testsupport::ScratchDir scratch("program-reports");
		const std::string folder = scratch.file("reports");
		ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
		soak::GameProcess process({program},
			{std::string(pf::PROGRAM_REPORTS_VARIABLE) + "=" + folder, "ASAN_OPTIONS=detect_leaks=1",
				FINDING_LEAK_SETTINGS},
			scratch.file("output.txt"));
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(END_DEADLINE_SECONDS);
		while (process.poll() == soak::GameProcess::RUNNING && std::chrono::steady_clock::now() < deadline)
			std::this_thread::sleep_for(std::chrono::milliseconds(POLL_MS));
		ASSERT_EQ(soak::GameProcess::EXITED, process.poll());

		const std::vector<soak::ProgramReport> reports = soak::programReports(folder);
		ASSERT_EQ(1u, reports.size());
		const std::string name = program;
		EXPECT_EQ(name.substr(name.rfind('/') + 1) + "." + std::to_string(process.pid()), reports[0].name);
		EXPECT_NE(std::string::npos, reports[0].text.find("ERROR: LeakSanitizer: detected memory leaks"))
			<< reports[0].text;
		// None of it on standard error.
		EXPECT_EQ(std::string::npos, testsupport::readFile(process.log()).find("LeakSanitizer"))
			<< testsupport::readFile(process.log());
	}
}

} // namespace
