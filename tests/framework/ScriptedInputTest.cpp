// Scripted mouse steps: the text format, and their playback through the shell's loop at the frames they name.
#include "LaunchFakes.h"

#include "framework/ScriptedInput.h"
#include "pf/MainThreadQueue.h"
#include "pf/ShellHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace shelltest;

TEST(ScriptedInputFormat, StepsAreReadInFrameOrderSkippingCommentsAndBlankLines)
{
	framework::ScriptedInput input;
	lang::String error;
	ASSERT_TRUE(input.parse("# tap, then drag\n"
							"\n"
							"12 up 5 6   # late\n"
							"3 down 240 176\n"
							"  3\tmove -4 7\r\n"
							"0 up 1 2",
		error))
		<< error.c_str();
	std::string read;
	for (const framework::ScriptedInput::Step& s : input.steps())
		read += std::to_string(s.frame) + ":" + std::to_string(s.action) + "@" + std::to_string(s.x) + "," +
			std::to_string(s.y) + " ";
	// Steps of one frame keep the order of the file.
	EXPECT_EQ("0:2@1,2 3:0@240,176 3:1@-4,7 12:2@5,6 ", read);
}

TEST(ScriptedInputFormat, AFaultyLineIsNamedAndNoStepIsKept)
{
	const struct
	{
		const char* text;
		const char* line;
	} cases[] = {
		{"1 down 1 2\n2 press 1 2\n", "line 2:"},
		{"x down 1 2\n", "line 1:"},
		{"-1 down 1 2\n", "line 1:"},
		{"1.5 down 1 2\n", "line 1:"},
		{"1 down 1\n", "line 1:"},
		{"1 down 1 2 3\n", "line 1:"},
		{"\n\n1 down one 2\n", "line 3:"},
		{"99999999999999999999999 down 1 2\n", "line 1:"},
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.text);
		framework::ScriptedInput input;
		lang::String error;
		ASSERT_TRUE(input.parse("0 down 1 1\n", error));
		EXPECT_FALSE(input.parse(c.text, error));
		EXPECT_EQ(0u, std::string(error.c_str()).find(c.line)) << error.c_str();
		EXPECT_EQ(1u, input.steps().size()) << "a failed read keeps the steps read before";
	}
}

TEST(ScriptedInputFormat, AMissingFileIsNamed)
{
	framework::ScriptedInput input;
	lang::String error;
	EXPECT_FALSE(input.load("no/such/steps.txt", error));
	EXPECT_NE(std::string::npos, std::string(error.c_str()).find("no/such/steps.txt")) << error.c_str();
}

/** An application that logs each frame's number and time, and plays a movie after its second frame. */
class FrameLoggingApp : public LaunchedApp
{
public:
	static std::string finalLog;
	static std::vector<float> times;
	using LaunchedApp::LaunchedApp;
	~FrameLoggingApp() override { finalLog = log; }

	void update(float dt, gr::Context* context) override
	{
		LaunchedApp::update(dt, context);
		log += "frame " + std::to_string(frames) + ";";
		times.push_back(dt);
		// A movie covers the game after frame 2 until a callback from the queue ends it.
		if (frames == 2)
		{
			pf::ShellHooks::pause();
			pf::MainThreadQueue::post([] { pf::ShellHooks::resume(); });
		}
	}
	lang::String describeRun() override { return "level TEST, score 7"; }
};

std::string FrameLoggingApp::finalLog;
std::vector<float> FrameLoggingApp::times;

framework::App* createFrameLogging(framework::OSInterface* os, gr::Context*)
{
	g_app = new FrameLoggingApp(os);
	return g_app;
}

class ScriptedInputPlayback : public HeadlessLoopFixture
{
protected:
	framework::ScriptedInput input;

	void SetUp() override
	{
		HeadlessLoopFixture::SetUp();
		hooks.createApp = createFrameLogging;
		options.input = &input;
		FrameLoggingApp::times.clear();
	}
};

TEST_F(ScriptedInputPlayback, StepsBecomeTouchesBeforeTheFrameAfterTheirsAndAppearOnceEach)
{
	// Each frame passes the same game time, the one after the movie too, however long the movie took.
	options.frameTime = 0.05f;
	lang::String error;
	ASSERT_TRUE(input.parse("0 down 100 50\n"
							"0 move 120 60\n"
							"1 up 120 60\n"
							"1 move 7 8\n" // the button is up: a hover, no touch
							"2 down 30 40\n" // due while the movie pauses the game: waits for the resume
							"3 up 30 40\n"
							"9 down 1 1\n", // after the run's last frame: never played
		error))
		<< error.c_str();
	options.frames = 4;
	testing::internal::CaptureStdout();
	EXPECT_EQ(0, framework::runApplication(hooks, options));
	const std::string printed = testing::internal::GetCapturedStdout();

	EXPECT_EQ("activate;audio on;"
			  "began -1@100,50;move 100,50;down 57;moved -1@120,60;move 120,60;frame 1;"
			  "ended -1@120,60;move 120,60;up 57;frame 2;"
			  "deactivate;audio off;activate;audio on;"
			  "began -1@30,40;move 30,40;down 57;frame 3;"
			  "ended -1@30,40;move 30,40;up 57;frame 4;"
			  "deactivate;audio off;",
		FrameLoggingApp::finalLog);
	EXPECT_FALSE(input.finished());
	EXPECT_EQ(std::vector<float>(4, 0.05f), FrameLoggingApp::times);
	EXPECT_NE(std::string::npos, printed.find("Run: 4 frames at ")) << printed;
	EXPECT_NE(std::string::npos, printed.find(" frames a second; level TEST, score 7\n")) << printed;
}

TEST_F(ScriptedInputPlayback, ClicksOfOneFrameReachTheGameOneFrameEachInTheirOrder)
{
	lang::String error;
	ASSERT_TRUE(input.parse("3 down 10 10\n3 up 10 10\n3 down 20 20\n3 up 20 20\n", error)) << error.c_str();
	options.frames = 7;
	testing::internal::CaptureStdout();
	EXPECT_EQ(0, framework::runApplication(hooks, options));
	testing::internal::GetCapturedStdout();
	const std::string& log = FrameLoggingApp::finalLog;
	const size_t played = log.find("frame 3;");
	ASSERT_NE(std::string::npos, played) << log;
	EXPECT_EQ("frame 3;began -1@10,10;move 10,10;down 57;frame 4;ended -1@10,10;move 10,10;up 57;frame 5;"
			  "began -1@20,20;move 20,20;down 57;frame 6;ended -1@20,20;move 20,20;up 57;frame 7;"
			  "deactivate;audio off;",
		log.substr(played));
}

} // namespace
