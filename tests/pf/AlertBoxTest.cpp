// The alert box: each button set's titles and answers through a recording box, the listener, and the headless answer.
#include "pf/AlertBox.h"
#include "pf/AlertBoxImpl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

struct ShownBox
{
	std::string title;
	std::string message;
	std::vector<std::string> buttons;
};

// Every box the recorder was asked to show since the last clear; the tests check the box at index
// 0.
std::vector<ShownBox> g_shown;
// The answer recordingBox gives: a button index, -1 for a box closed without a button, or
// AlertBoxImpl::NO_BOX for no box possible.
int g_press = 0;

// Stands in for the system box through setMessageBox: copies the title, the message and the first
// count button titles into g_shown, then answers g_press as if that button were pressed.
int recordingBox(const char* title, const char* message, const char* const* buttons, int count)
{
	ShownBox box{title, message, {}};
	for (int i = 0; i < count; ++i)
		box.buttons.push_back(buttons[i]);
	g_shown.push_back(box);
	return g_press;
}

struct RecordingListener : pf::AlertBoxListener
{
	std::vector<int> heard;
	pf::AlertBox* from = nullptr;
	void alertBoxClosed(pf::AlertBox* box, int result) override
	{
		heard.push_back(result);
		from = box;
	}
};

class AlertBoxTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		g_shown.clear();
		g_press = 0;
		pf::AlertBoxImpl::setMessageBox(&recordingBox);
	}
	// Resets the hook so no later test reaches this test's recorder.
	void TearDown() override { pf::AlertBoxImpl::setMessageBox(nullptr); }

	lang::Ptr<pf::AlertBox> box = new pf::AlertBox();
};

TEST_F(AlertBoxTest, EachButtonOfEachSetAnswersItsCode)
{
	const struct
	{
		int type;
		std::vector<std::string> buttons;
		// For example, type 2 with index 1 ("Retry") pressed must answer 4.
		std::vector<int> codes;  // per pressed index
	} cases[] = {
		{0, {"Ok"}, {1}},
		{1, {"Ok", "Cancel"}, {1, 2}},
		{2, {"Abort", "Retry", "Ignore"}, {3, 4, 5}},
		{3, {"Yes", "No"}, {6, 7}},
		{4, {"Retry", "Cancel"}, {4, 2}},
		{5, {"Ok"}, {1}},
		{-1, {"Ok"}, {1}},
	};
	// Types 5 and -1 lie outside 0 to 4 and are expected to fall back to the single Ok button.
	for (const auto& c : cases)
	{
		for (size_t index = 0; index < c.codes.size(); ++index)
		{
			// Cleared for each press so that g_shown[0] is the box of this show call.
			g_shown.clear();
			g_press = static_cast<int>(index);
			EXPECT_EQ(c.codes[index], box->show("Title", "Message", c.type, nullptr))
				<< "type " << c.type << " button " << index;
			ASSERT_EQ(1u, g_shown.size());
			EXPECT_EQ(c.buttons, g_shown[0].buttons) << "type " << c.type;
			EXPECT_EQ("Title", g_shown[0].title);
			EXPECT_EQ("Message", g_shown[0].message);
		}
	}
}

TEST_F(AlertBoxTest, BoxClosedWithoutAButtonAnswersTheSetsLastCode)
{
	g_press = -1;
	// Each type's last code, e.g. type 2 ends with Ignore, so it expects 5.
	const int expected[] = {1, 2, 5, 7, 2};
	for (int type = 0; type <= 4; ++type)
		EXPECT_EQ(expected[type], box->show("", "", type, nullptr)) << "type " << type;
}

TEST_F(AlertBoxTest, ListenerHearsTheReturnedCodeAfterTheBoxClosed)
{
	RecordingListener listener;
	g_press = 1;
	// Type 3 is Yes/No; index 1 is No, which answers 7 to both the caller and the listener.
	EXPECT_EQ(7, box->show("Quit?", "", 3, &listener));
	ASSERT_EQ(std::vector<int>{7}, listener.heard);
	EXPECT_EQ(box.ptr(), listener.from);
	EXPECT_EQ("", g_shown[0].message) << "an empty message is shown as it is";
}

TEST_F(AlertBoxTest, NoBoxPossibleAnswersMinusOneToCallerAndListener)
{
	g_press = pf::AlertBoxImpl::NO_BOX;
	RecordingListener listener;
	EXPECT_EQ(-1, box->show("Title", "Message", 0, &listener));
	EXPECT_EQ(std::vector<int>{-1}, listener.heard);
}

TEST_F(AlertBoxTest, ABoxHeldInAnyWayAnswersAndIsFreedByItsHolderAlone)
{
	// Under the address sanitizer, a box that deleted itself, or was never deleted, is reported.
	struct Owner
	{
		int before = 0;
		pf::AlertBox box;
	};
	const struct
	{
		const char* platform;
		int press;
		int code;
	} platforms[] = {{"answers at once", 1, pf::AlertBox::RESULT_NO}, {"no box", pf::AlertBoxImpl::NO_BOX, -1}};
	for (const auto& p : platforms)
	{
		SCOPED_TRACE(p.platform);
		g_press = p.press;
		{
			RecordingListener listener;
			pf::AlertBox box;
			EXPECT_EQ(p.code, box.show("on the stack", "", pf::AlertBox::TYPE_YES_NO, &listener));
			EXPECT_EQ(std::vector<int>{p.code}, listener.heard);
			EXPECT_EQ(&box, listener.from);
			// After show returns, no reference is left held on a box that lives on the stack.
			EXPECT_EQ(0, box.references());
		}
		{
			RecordingListener listener;
			Owner owner;
			EXPECT_EQ(p.code, owner.box.show("a member", "", pf::AlertBox::TYPE_YES_NO, &listener));
			EXPECT_EQ(std::vector<int>{p.code}, listener.heard);
			EXPECT_EQ(&owner.box, listener.from);
		}
		{
			RecordingListener listener;
			// The temporary Ptr lets the box go at the end of this full expression, after show has
			// returned and the listener has heard.
			EXPECT_EQ(p.code, lang::Ptr<pf::AlertBox>(new pf::AlertBox())->show("let go at once", "",
				pf::AlertBox::TYPE_YES_NO, &listener));
			EXPECT_EQ(std::vector<int>{p.code}, listener.heard);
		}
	}
}

TEST_F(AlertBoxTest, WithoutADisplayTheSystemBoxCannotShow)
{
	const char* display = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");
	if ((display && *display) || (wayland && *wayland))
		GTEST_SKIP() << "a display is present: the real box would wait for a person";
	// With no recorder the real system box is used, which cannot show without a display and is
	// expected to answer -1.
	pf::AlertBoxImpl::setMessageBox(nullptr);
	EXPECT_EQ(-1, box->show("Title", "Message", 0, nullptr));
}

} // namespace
