// The view controller: touches scaled and mapped to the logical screen, and the pointer finger's "LBUTTON".
#include "LaunchFakes.h"

#include "framework/MyEAGLView.h"
#include "framework/MyEAGLViewController.h"

#include <gtest/gtest.h>

namespace
{

using namespace shelltest;
typedef MyEAGLViewController::Touch Touch;

// Each helper wraps one touch in an array of one, as the controller's touch methods take a pointer
// and a count.
class MyEAGLViewControllerTest : public ShellFixture
{
protected:
	MyEAGLViewController* touches() { return controller->getViewController(); }

	void began(intptr_t id, float x, float y)
	{
		const Touch t = {id, x, y};
		touches()->touchesBegan(&t, 1);
	}
	void moved(intptr_t id, float x, float y)
	{
		const Touch t = {id, x, y};
		touches()->touchesMoved(&t, 1);
	}
	void ended(intptr_t id, float x, float y)
	{
		const Touch t = {id, x, y};
		touches()->touchesEnded(&t, 1);
	}
};

// Worked cases: on "4.1" at scale 2, (100, 50) becomes (200, 100), and orientation 3 on a 960x640
// screen gives (960 - 100, 200) = (860, 200). Orientation 1 at scale 1 gives (50, 320 - 100) =
// (50, 220). Orientation 2 sends (0, 0) to (320, 480). Fractions truncate, so 10.7 becomes 10. On
// "3.2" the scale of 2 leaves (100, 50) unchanged.
TEST_F(MyEAGLViewControllerTest, PointsAreScaledTruncatedAndTurnedToTheLogicalScreen)
{
	const struct
	{
		const char* version;
		float scale;
		int orientation;
		int width;  // logical
		int height;
		float x, y;
		const char* expected;
	} cases[] = {
		{"4.1", 2, 3, 960, 640, 100, 50, "7@860,200"},
		{"4.1", 2, 0, 640, 960, 100, 50, "7@200,100"},
		{"4.1", 1, 2, 320, 480, 0, 0, "7@320,480"},
		{"4.1", 1, 1, 480, 320, 100, 50, "7@50,220"},
		{"4.1", 1, 0, 320, 480, 10.7f, 3.9f, "7@10,3"},
		{"3.2", 2, 0, 320, 480, 100, 50, "7@100,50"},
	};
	for (const auto& c : cases)
	{
		// Each case launches afresh so that its OS version is the one in force.
		launch(c.version);
		controller->getView()->setContentScaleFactor(c.scale);
		// The context is changed after launch; the mapping the expected values depend on uses
		// these fields when the touch arrives.
		g_context->orientation = c.orientation;
		g_context->width = c.width;
		g_context->height = c.height;
		began(7, c.x, c.y);
		ASSERT_EQ(1, g_app->getTouches().m_size);
		EXPECT_EQ(c.expected, LoggingApp::describe(g_app->getTouches().m_a[0]))
			<< c.version << " orientation " << c.orientation;
	}
}

TEST_F(MyEAGLViewControllerTest, OnlyTheFirstFingerDrivesThePointer)
{
	launch();
	g_context->orientation = 0;
	began(1, 10, 20);
	// Only the first finger adds a pointer move and a press of key 57 after its touch; the second
	// finger's touches below add neither.
	EXPECT_EQ("began 1@10,20;move 10,20;down 57;", g_app->log);
	EXPECT_TRUE(g_app->isKeyDown(57));
	g_app->log.clear();
	began(2, 30, 40);
	moved(2, 31, 41);
	ended(2, 32, 42);
	EXPECT_EQ("began 2@30,40;moved 2@31,41;ended 2@32,42;", g_app->log);
	g_app->log.clear();
	began(3, 50, 60);
	ended(1, 11, 21);
	// Ending the pointer finger moves and releases the button, even with finger 3 still down, and
	// leaves no pointer finger.
	EXPECT_EQ("began 3@50,60;ended 1@11,21;move 11,21;up 57;", g_app->log);
	EXPECT_FALSE(g_app->isKeyDown(57));
	EXPECT_FALSE(touches()->hasPointerFinger());
	// The finger still down does not take over the pointer.
	g_app->log.clear();
	moved(3, 51, 61);
	EXPECT_EQ("moved 3@51,61;", g_app->log);
}

TEST_F(MyEAGLViewControllerTest, ACancelledPointerFingerReleasesTheButtonToo)
{
	launch();
	g_context->orientation = 0;
	began(1, 10, 20);
	g_app->log.clear();
	const Touch t = {1, 12, 22};
	// A cancel is reported as an end, with the same move and release as ending the pointer finger.
	touches()->touchesCancelled(&t, 1);
	EXPECT_EQ("ended 1@12,22;move 12,22;up 57;", g_app->log);
}

TEST_F(MyEAGLViewControllerTest, AfterAResetTheNextFingerBecomesThePointer)
{
	launch();
	g_context->orientation = 0;
	began(1, 10, 20);
	// A reset forgets the pointer finger; going by the expected log below, the button stays
	// pressed.
	touches()->resetTouches();
	g_app->log.clear();
	began(2, 30, 40);
	// The button is still down from the first finger: no second key-down.
	EXPECT_EQ("began 2@30,40;move 30,40;", g_app->log);
	EXPECT_TRUE(touches()->hasPointerFinger());
}

TEST_F(MyEAGLViewControllerTest, MovingBringsTheButtonBackAfterAnActivationClearedIt)
{
	launch();
	g_context->orientation = 0;
	began(1, 10, 20);
	// The qualified call runs App's activate and skips any override, so nothing is logged; the key
	// state it leaves is what the move below must restore.
	g_app->App::activate(false);
	g_app->log.clear();
	moved(1, 11, 21);
	EXPECT_EQ("moved 1@11,21;move 11,21;down 57;", g_app->log);
	EXPECT_TRUE(g_app->isKeyDown(57));
}

TEST_F(MyEAGLViewControllerTest, TouchesWithoutAnApplicationAreDropped)
{
	launch();
	// With the application shut down, a new touch must leave no pointer finger behind.
	framework::App::shutdown();
	began(1, 10, 20);
	EXPECT_FALSE(touches()->hasPointerFinger());
}

} // namespace
