// Leaks judged by their stacks: a frame of the game's own code makes a leak the game's, wherever it was made.
#include "soak/LeakReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Folders of the game's own code. The last case expects a path that only contains one of them
// deeper inside to count as the system's.
const std::vector<std::string> OWN = {"/src/engine", "/build/engine"};

// The sanitizer's heading. The report's leaks follow it, and the summary after them is the same in
// every text.
const char REPORT_START[] = "=================================================================\n"
							"==4242==ERROR: LeakSanitizer: detected memory leaks\n\n";
const char REPORT_END[] = "\nSUMMARY: AddressSanitizer: 4128 byte(s) leaked in 2 allocation(s).\n";

struct Case
{
	const char* what;
	// The leak's frames, each line ending in a newline, appended right after its "allocated from:"
	// line.
	const char* stack;
	/** The start of the frame of ours that the leak's line names; null for a leak of the system's. */
	const char* ownFrame;
};

// Own frames are found in a function's source path, in the module named in angle brackets, or in
// the module of a frame with no symbol. A leak counts as the system's when every frame is a
// library's.
const Case CASES[] = {
	{"made by a callback of ours that GLib called",
		"    #0 0x7f76ff4b89cf in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69\n"
		"    #1 0x560319e381ce in leakInIdle /src/engine/src/pf/Idle.cpp:5\n"
		"    #2 0x7f76ffb1c65e in g_main_context_dispatch (/lib/x86_64-linux-gnu/libglib-2.0.so.0+0x5465e)\n",
		"#1 0x560319e381ce in leakInIdle"},
	{"made by our code through two library frames (a copy of a text)",
		"    #0 0x7f76ff4b89cf in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69 "
		"</lib/x86_64-linux-gnu/libasan.so.8>\n"
		"    #1 0x7f1 in g_malloc (/lib/x86_64-linux-gnu/libglib-2.0.so.0+0x5a7a9) </lib/x86_64-linux-gnu/libglib-2.0.so.0>\n"
		"    #2 0x7f2 in g_strdup (/lib/x86_64-linux-gnu/libglib-2.0.so.0+0x7e1a3) </lib/x86_64-linux-gnu/libglib-2.0.so.0>\n"
		"    #3 0x560319e381ce in copyTitle ../../src/pf/Title.cpp:12 </build/engine/src/game>\n",
		"#3 0x560319e381ce in copyTitle"},
	{"in the game, its sources named relative to the build and its module named",
		"    #0 0x7f76ff4b89cf in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69 "
		"</lib/x86_64-linux-gnu/libasan.so.8>\n"
		"    #1 0x560319e381ce in leakInIdle ../../src/pf/Idle.cpp:5 </build/engine/src/game>\n"
		"    #2 0x7f76ffb1c65e in g_main_context_dispatch (/lib/x86_64-linux-gnu/libglib-2.0.so.0+0x5465e) "
		"</lib/x86_64-linux-gnu/libglib-2.0.so.0>\n",
		"#1 0x560319e381ce in leakInIdle"},
	{"in a library, its sources named relative to its build and its module named",
		"    #0 0x7f76ff4b89cf in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69 "
		"</lib/x86_64-linux-gnu/libasan.so.8>\n"
		"    #1 0x7f1 in g_malloc ../../../glib/gmem.c:130 </lib/x86_64-linux-gnu/libglib-2.0.so.0>\n",
		nullptr},
	{"in a module of ours, not symbolized",
		"    #0 0x7f76ff4b89cf in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69\n"
		"    #1 0x7f0000001234  (/build/engine/src/webview/libwebview.so+0x1234)\n",
		"#1 0x7f0000001234"},
	{"wholly inside system libraries",
		"    #0 0x7f76ff4b89cf in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69\n"
		"    #1 0x7f1 in g_malloc (/lib/x86_64-linux-gnu/libglib-2.0.so.0+0x5a7a9)\n"
		"    #2 0x7f2  (/lib/x86_64-linux-gnu/libxcb.so.1+0x1234)\n",
		nullptr},
	{"naming our folder only inside another path",
		"    #0 0x7f76ff4b89cf in __interceptor_malloc ../../../../src/libsanitizer/asan/asan_malloc_linux.cpp:69\n"
		"    #1 0x7f1 in cairo_region_create (/opt/src/engine/libcairo.so.2+0x1)\n",
		nullptr},
};

TEST(LeakReportTest, ALeakIsTheGamesWhenAnyFrameIsOfItsOwnCode)
{
	for (const Case& c : CASES)
	{
		SCOPED_TRACE(c.what);
		// Other output comes before the report, so the report has to be found inside the game's
		// whole output.
		const std::string text = std::string("game output\n") + REPORT_START +
			"Direct leak of 4096 byte(s) in 1 object(s) allocated from:\n" + c.stack + REPORT_END;
		const soak::LeakReport leaks(text, OWN);
		const bool own = c.ownFrame != nullptr;
		EXPECT_TRUE(leaks.any());
		// Asserted, so the first leak below is read only when there is one.
		ASSERT_EQ(own ? 1u : 0u, leaks.ownLeaks().size());
		EXPECT_EQ(own ? 0 : 1, leaks.systemLeaks());
		if (own)
		{
			// The leak's text starts with its heading line, found at position 0.
			EXPECT_EQ(0u, leaks.ownLeaks()[0].find("Direct leak of 4096 byte(s) in 1 object(s)")) << leaks.ownLeaks()[0];
			// The leak's text also holds the frame of ours that made it its own.
			EXPECT_NE(std::string::npos, leaks.ownLeaks()[0].find(c.ownFrame)) << leaks.ownLeaks()[0];
		}
	}
}

TEST(LeakReportTest, EachLeakOfAReportIsJudgedByItsOwnStack)
{
	// A system leak first and one of ours after it, indirect: the first's frames do not make the second's.
	const std::string text = std::string(REPORT_START) + "Direct leak of 32 byte(s) in 1 object(s) allocated from:\n" +
		CASES[5].stack + "\nIndirect leak of 4096 byte(s) in 1 object(s) allocated from:\n" + CASES[0].stack +
		REPORT_END;
	const soak::LeakReport leaks(text, OWN);
	EXPECT_EQ(1, leaks.systemLeaks());
	ASSERT_EQ(1u, leaks.ownLeaks().size());
	// Only the second leak is the game's, and its text starts with its own heading.
	EXPECT_EQ(0u, leaks.ownLeaks()[0].find("Indirect leak of 4096")) << leaks.ownLeaks()[0];
	EXPECT_NE(std::string::npos, leaks.ownLeaks()[0].find("leakInIdle")) << leaks.ownLeaks()[0];
}

TEST(LeakReportTest, OutputWithoutALeakReportHasNoLeaks)
{
	// The line looks like a leak and names our folder, but no sanitizer heading comes before it,
	// so nothing is read as a leak.
	const soak::LeakReport leaks("Direct leak of nothing, a line of the game's own\n    #1 in /src/engine/x.cpp\n", OWN);
	EXPECT_FALSE(leaks.any());
}

} // namespace
