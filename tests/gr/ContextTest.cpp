// Tests of the drawing interface's own behaviour: touch mapping, records, placement and the guards.
#include "gr/LockGuard.h"
#include "gr/SceneGuard.h"
#include "lang/Ptr.h"
#include "support/FakeContext.h"

#include <gtest/gtest.h>

#include <string>

using gr::Context;
using gr::Rect;
using testsupport::FakeContext;

namespace
{

// Each case gives the orientation and the point that touch (10, 20) should become. The expected
// pairs fit a 480 x 320 screen: orientation 1 gives (20, 320 - 10), 2 gives (480 - 10, 320 - 20),
// 3 gives (480 - 20, 10). An orientation outside 0 to 3, here 7, leaves the point as it was.
TEST(ContextTest, TouchPointsTurnIntoLogicalCoordinatesByOrientation)
{
	const struct
	{
		int orientation, x, y;
	} cases[] = {{0, 10, 20}, {1, 20, 310}, {2, 470, 300}, {3, 460, 10}, {7, 10, 20}};
	for (const auto& c : cases)
	{
		FakeContext context;
		context.orientation = c.orientation;
		int x = 10, y = 20;
		context.toLogicalCoordinates(x, y);
		EXPECT_EQ(c.x, x) << "orientation " << c.orientation;
		EXPECT_EQ(c.y, y) << "orientation " << c.orientation;
	}
}

TEST(ContextTest, NewContextState)
{
	FakeContext context;
	EXPECT_FALSE(context.keepShadowCopies());
	EXPECT_EQ(0, context.m_statistics.allocatedImages);
	context.m_statistics.renderedImages = 5;
	context.m_statistics.allocatedTextureMemory = 1024;
	// getStatistics must hand back the context's own record, since clearing through it zeroes the
	// counters set on m_statistics just above.
	context.getStatistics().clear();
	EXPECT_EQ(0, context.m_statistics.renderedImages);
	EXPECT_EQ(0, context.m_statistics.allocatedTextureMemory);
	context.releaseContext(); // the base does nothing
	context.resumeContext();
}

TEST(ContextTest, Rectangles)
{
	// Two values make a rectangle from the origin, with those values as its right and bottom
	// edges.
	EXPECT_EQ(Rect(0, 0, 5, 7), Rect(5, 7));
	EXPECT_EQ(5, Rect(5, 7).width());
	EXPECT_FALSE(Rect(1, 2, 3, 4) == Rect(1, 2, 3, 5));
	Rect r;
	r.setLeft(1);
	r.setTop(2);
	r.setRight(3);
	r.setBottom(4);
	EXPECT_EQ(Rect(1, 2, 3, 4), r);
}

TEST(ContextTest, DefaultDrawState)
{
	// The defaults are a clip rectangle of plus or minus 32000, an identity matrix in a, b, c and
	// d, unit scale and alpha, and no rotation.
	const Context::DrawState s;
	EXPECT_EQ(Rect(-32000, -32000, 32000, 32000), s.clipRect);
	EXPECT_EQ(1.f, s.a);
	EXPECT_EQ(0.f, s.b);
	EXPECT_EQ(0.f, s.c);
	EXPECT_EQ(1.f, s.d);
	EXPECT_EQ(1.f, s.scaleX);
	EXPECT_EQ(1.f, s.alpha);
	EXPECT_EQ(0.f, s.rotation);
	EXPECT_TRUE(s.reservedFlag);
	EXPECT_EQ(1, s.reservedCount);
	EXPECT_EQ(5, s.reservedLimit);
}

TEST(ContextTest, PlacingPointsWithTheDrawState)
{
	Context::DrawState s;
	float clip[3];
	// On a 480 x 320 screen the top-left corner maps to (-1, 1) and the bottom-right to (1, -1),
	// with depth 0.001. With scale 2, (120, 80) becomes (240, 160), the screen's centre, so it
	// maps to (0, 0).
	s.toClipSpace(0.f, 0.f, 480.f, 320.f, clip);
	EXPECT_FLOAT_EQ(-1.f, clip[0]);
	EXPECT_FLOAT_EQ(1.f, clip[1]);
	EXPECT_FLOAT_EQ(0.001f, clip[2]);
	s.toClipSpace(480.f, 320.f, 480.f, 320.f, clip);
	EXPECT_FLOAT_EQ(1.f, clip[0]);
	EXPECT_FLOAT_EQ(-1.f, clip[1]);

	s.scaleX = s.scaleY = 2.f;
	s.toClipSpace(120.f, 80.f, 480.f, 320.f, clip);
	EXPECT_FLOAT_EQ(0.f, clip[0]);
	EXPECT_FLOAT_EQ(0.f, clip[1]);

	// A quarter turn: corner (10, 0) of a rectangle at (100, 100) lands at (100, 110).
	Context::DrawState turned;
	turned.a = turned.d = 0.f;
	turned.b = 1.f;
	turned.c = -1.f;
	float x, y;
	// The expected point fits x = 100 + a*10 + c*0 = 100 and y = 100 + b*10 + d*0 = 110.
	turned.place(100.f, 100.f, 10.f, 0.f, x, y);
	EXPECT_FLOAT_EQ(100.f, x);
	EXPECT_FLOAT_EQ(110.f, y);

	// The pivot and translation: turning about (5, 5) keeps the pivot in place.
	turned.originX = turned.originY = 5.f;
	turned.tx = 1.f;
	// The pivot's offset from itself is (0, 0), so the turn adds nothing: 106 is 100 + 5 for the
	// origin + 1 for tx.
	turned.place(100.f, 100.f, 5.f, 5.f, x, y);
	EXPECT_FLOAT_EQ(106.f, x);
	EXPECT_FLOAT_EQ(105.f, y);
}

// The object writes each lock, unlock and its own deletion into a string owned by the test, which
// must outlive it.
class RecordingObject : public gr::ContextObject
{
public:
	explicit RecordingObject(std::string& log) : ContextObject(OBJECT_TEXTURE), m_log(log) {}
	~RecordingObject() override { m_log += "deleted;"; }
	void lock(int mode) override { m_log += "lock" + std::to_string(mode) + ";"; }
	void unlock() override { m_log += "unlock;"; }

private:
	std::string& m_log;
};

// The guard must hold its own reference: the caller drops its pointer inside the scope, yet the
// deletion is logged only after the unlock.
TEST(ContextTest, LockGuardKeepsItsObjectUntilItHasUnlocked)
{
	std::string log;
	{
		lang::Ptr<gr::ContextObject> object = new RecordingObject(log);
		gr::LockGuard guard(object, 2);
		object = nullptr; // the caller lets go inside the scope
		log += "body;";
	}
	EXPECT_EQ("lock2;body;unlock;deleted;", log);
}

TEST(ContextTest, BaseContextObjectBehaviour)
{
	lang::Ptr<gr::ContextObject> object = new gr::ContextObject(gr::ContextObject::OBJECT_IMAGE);
	// The base object gives 3 here, and its lock and unlock must be callable with nothing
	// overridden.
	EXPECT_EQ(3, object->reserved4());
	EXPECT_EQ(gr::ContextObject::OBJECT_IMAGE, object->getKind());
	object->lock(2);
	object->unlock();
}

TEST(ContextTest, SceneGuardBracketsTheFrame)
{
	lang::Ptr<FakeContext> context = new FakeContext;
	{
		gr::SceneGuard guard(context);
		context->present();
	}
	EXPECT_EQ("begin;present;end;", context->log);
	// The guard calls begin when made and end when destroyed, and gives its reference back,
	// leaving only the test's own.
	EXPECT_EQ(1, context->references());
}

} // namespace
