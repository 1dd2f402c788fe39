// The soak's reading of the game's lines on its programs' ends: an end nobody gave a program is a fault.
#include "soak/ProgramEnds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(ProgramEndsTest, OnlyAFailureStatusOrASignalThatTheGameSaysNobodyGaveIsAnUnexplainedEnd)
{
	const struct
	{
		const char* line;
		/** The program blamed; null where the line tells of no unexplained end. */
		const char* program;
	} lines[] = {
		{"A web page closed: its process exited with status 1", "webview-host"},
		{"A web page closed: its process exited with status 10", "webview-host"},
		{"A web page closed: its process was ended by signal 11 (Segmentation fault)", "webview-host"},
		{"A message box closed: its process exited with status 68", "alertbox-dialog"},
		{"A message box closed: its process was ended by signal 6 (Aborted)", "alertbox-dialog"},
		// Another writer's text before it on the same line.
		{"[42] A web page closed: its process exited with status 1", "webview-host"},
		{"A web page closed: its process exited with status 0", nullptr},
		// The page said why: the soak's own doing, or the game's.
		{"A web page closed: another program destroyed one of its windows", nullptr},
		{"A web page closed: its connection to the X display was closed", nullptr},
		{"A web page closed: it gave no answer within 5 seconds", nullptr},
		// No word of how it ended, or no end at all.
		{"A web page closed: its process ended", nullptr},
		{"A web page closed: its connection broke", nullptr},
		{"its process exited with status 1", nullptr},
	};
	for (const auto& l : lines)
	{
		SCOPED_TRACE(l.line);
		const std::vector<soak::ProgramEnd> ends =
			soak::unexplainedProgramEnds(std::string("before\n") + l.line + "\nafter\n");
		ASSERT_EQ(l.program ? 1u : 0u, ends.size());
		if (!l.program)
			continue;
		EXPECT_EQ(l.program, ends[0].program);
		const std::string line = l.line;
		EXPECT_EQ(line.substr(line.find("its process ") + 12), ends[0].how);
	}
}

} // namespace
