// The demo's machines hold together: level 3 played in this process, its joints watched every frame.
#include "DemoRunSupport.h"
#include "support/ScratchDir.h"

#include "framework/AppController.h"
#include "framework/AppHooks.h"
#include "framework/ScriptedInput.h"
#include "framework/ShellLoop.h"
#include "gameapp/GameApp.h"
#include "gameapp/GameLua.h"
#include "hgr/DefaultResourceManager.h"
#include "pf/PlatformInfo.h"

#include "box2d/b2_body.h"
#include "box2d/b2_contact.h"
#include "box2d/b2_fixture.h"
#include "box2d/b2_joint.h"
#include "box2d/b2_prismatic_joint.h"
#include "box2d/b2_revolute_joint.h"
#include "box2d/b2_world.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#ifdef ENGINE_GAME_EXE

namespace
{

/** How far, in world units, a joint may give: a tenth of the thinnest block. */
const float JOINT_SLACK = 0.06f;
/**
 * A glider's hit may make a joint give more for a moment, until the physics (30 steps a second) has
 * set it right: at most half the thinnest block, for at most three steps.
 */
const float HIT_SLACK = 0.3f;
const int HIT_FRAMES = 6;
/** The gate hangs with its middle this far below the pivot's. */
const float GATE_BELOW_PIVOT = 2.4f;
/** How near an end of its travel a machine counts as there: a small part of the gate's and the shelf's. */
const float AT_END = 0.02f;
/**
 * The most frames of play a machine may take to get from one end of its travel to the other: the gate
 * swings its 1.6 radians at 1.5 a second and the shelf runs its 3 units at 1 a second, each in about half
 * this, with room for a glider's hit.
 */
const int GATE_TURN_FRAMES = 150;
const int SHELF_TURN_FRAMES = 360;

/** Where the third level's glider waits on the screen. */
const int LAUNCHER_X = 40, LAUNCHER_Y = 200;
/**
 * A glider pulled back from where it waits by (dx, dy) pixels and let go at a frame: (30, 30) and (25, 35)
 * swing into the gate, (24, 78) drops on the shelf. One that rides the shelf counts as flying for 6 s,
 * and no glider is thrown while one flies.
 */
struct Throw
{
	int frame, dx, dy;
};
const Throw THROWS[] = {{60, 30, 30}, {260, 25, 35}, {460, 24, 78}, {900, 24, 78}};
/** Frames after the last throw by which the level has ended: 6 s of flight at most, then 8 s of rest. */
const int LEVEL_END_FRAMES = 16 * 60;
const int RUN_FRAMES = THROWS[std::size(THROWS) - 1].frame + LEVEL_END_FRAMES;

/** The settings of a player who has seen the intro and cleared every level, so the third opens. */
const char SETTINGS[] = "introSeen = true\naudioEnabled = false\n"
						"progress = { level1 = { score = 700, stars = 1 }, level2 = { score = 900, stars = 1 }, "
						"level3 = { score = 1000, stars = 1 } }\n";

/** The input: PLAY, the third level, then the throws. */
std::string levelThreeInput()
{
	std::ostringstream in;
	in << "10 down 240 176\n12 up 240 176\n30 down 240 210\n32 up 240 210\n";
	for (const Throw& t : THROWS)
	{
		in << t.frame << " down " << LAUNCHER_X << " " << LAUNCHER_Y << "\n";
		in << t.frame + 2 << " move " << LAUNCHER_X - t.dx / 2 << " " << LAUNCHER_Y + t.dy / 2 << "\n";
		in << t.frame + 4 << " move " << LAUNCHER_X - t.dx << " " << LAUNCHER_Y + t.dy << "\n";
		in << t.frame + 6 << " up " << LAUNCHER_X - t.dx << " " << LAUNCHER_Y + t.dy << "\n";
	}
	return in.str();
}

/**
 * The worst a joint of one kind did over the run, the longest it gave more than its slack, and in how many
 * frames it was seen.
 */
struct JointRecord
{
	int frames = 0;
	float worst = 0.0f;      // the largest amount by which it gave, in world units
	std::string where;       // the frame and the measure of the worst
	int slackFrames = 0;     // frames in a row, until the last seen, that it gave more than JOINT_SLACK
	int longestSlack = 0;    // and the most of them
	std::string longestWhere;

	void see(float gives, int frame)
	{
		++frames;
		if (gives > worst)
		{
			worst = gives;
			where = "frame " + std::to_string(frame) + ": gives " + std::to_string(gives);
		}
		slackFrames = gives > JOINT_SLACK ? slackFrames + 1 : 0;
		if (slackFrames > longestSlack)
		{
			longestSlack = slackFrames;
			longestWhere = "frames " + std::to_string(frame - slackFrames + 1) + " to " + std::to_string(frame);
		}
	}
};

/** The joint held: more than its slack only for a moment at a hit, never past a hit's. */
void expectHeld(const JointRecord& record, const std::string& what)
{
	EXPECT_LE(record.worst, HIT_SLACK) << what << " gave way at " << record.where;
	EXPECT_LE(record.longestSlack, HIT_FRAMES) << what << " gave more than its slack over "
											   << record.longestWhere;
}

/** Whether the point lies on the body: within the slack of one of its shapes' boxes. */
bool onBody(const b2Body* body, const b2Vec2& point)
{
	for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
	{
		const b2AABB box = f->GetAABB(0);
		if (point.x >= box.lowerBound.x - JOINT_SLACK && point.x <= box.upperBound.x + JOINT_SLACK &&
			point.y >= box.lowerBound.y - JOINT_SLACK && point.y <= box.upperBound.y + JOINT_SLACK)
			return true;
	}
	return false;
}

/** A machine of the level: a joint's motor moving its second body between the joint's limits. */
struct Machine
{
	std::vector<int> turns; // frames of play at which it reached an end other than the last one reached
	int lastEnd = 0;        // the end reached last: -1 the lower, 1 the upper, 0 none yet
	int firstHit = 0;       // the frame of play a glider first touched the moving body; 0: none did

	void see(float position, float lower, float upper, int frame)
	{
		const int end = position <= lower + AT_END ? -1 : position >= upper - AT_END ? 1 : 0;
		if (end != 0 && end != lastEnd)
		{
			lastEnd = end;
			turns.push_back(frame);
		}
	}

	/** The most frames of play it went without a turn, from the first to the last frame of play. */
	int longestWithoutTurn(int lastFrame) const
	{
		int longest = 0, since = 0;
		for (int turn : turns)
			longest = std::max(longest, turn - since), since = turn;
		return std::max(longest, lastFrame - since);
	}

	/** How often it turned after a glider hit it. */
	long turnsAfterHit() const
	{
		return firstHit ? std::count_if(turns.begin(), turns.end(), [&](int turn) { return turn > firstHit; }) : 0;
	}
};

/** What the watching game saw over its run; it outlives the game, which the shell deletes at the end. */
struct JointWatch
{
	std::map<std::string, JointRecord> joints; // by the kind of joint: hinge, weld, slider, spring
	int frame = 0;
	int levelFrames = 0;       // frames with physics running, the level's
	bool levelEnded = false;   // physics stopped after the level ran: the result panel is up
	JointRecord gateFromPivot; // by how much the gate's middle was nearer or farther than GATE_BELOW_PIVOT
	Machine gate, shelf;       // the hinge's and the slider's
	std::string anchorsOff;    // the first joint whose first anchor left its body
};

JointWatch g_watch;

/** The game of the demo, checking after each frame how every joint of the level holds. */
class JointWatchingGame : public GameApp
{
public:
	JointWatchingGame(gr::Context* context, framework::OSInterface* os) : GameApp(context, os) {}

	void update(float dt, gr::Context* context) override
	{
		GameApp::update(dt, context);
		JointWatch& w = g_watch;
		++w.frame;
		GameLua* host = getHost();
		const bool running = host->isPhysicsEnabled();
		if (running)
			++w.levelFrames;
		else if (w.levelFrames > 0)
			w.levelEnded = true;
		if (!running || w.levelEnded)
			return;
		for (b2Joint* joint = host->getWorld()->GetJointList(); joint; joint = joint->GetNext())
			watch(joint);
		const b2Body* pivot = host->getBody("pivot");
		const b2Body* gate = host->getBody("gate");
		if (pivot && gate)
		{
			const float distance = (gate->GetPosition() - pivot->GetPosition()).Length();
			w.gateFromPivot.see(std::fabs(distance - GATE_BELOW_PIVOT), w.frame);
		}
	}

private:
	/** Whether a glider touches the body now. */
	bool touchedByGlider(const b2Body* body)
	{
		for (const b2ContactEdge* edge = body->GetContactList(); edge; edge = edge->next)
		{
			if (!edge->contact->IsTouching())
				continue;
			for (int n = 1; n <= static_cast<int>(std::size(THROWS)); ++n)
			{
				if (edge->other == getHost()->getBody(("glider" + std::to_string(n)).c_str()))
					return true;
			}
		}
		return false;
	}

	template <class Joint>
	void watchMachine(Machine& machine, Joint* joint, float position)
	{
		const int frame = g_watch.levelFrames;
		machine.see(position, joint->GetLowerLimit(), joint->GetUpperLimit(), frame);
		if (!machine.firstHit && touchedByGlider(joint->GetBodyB()))
			machine.firstHit = frame;
	}

	void watch(b2Joint* joint)
	{
		const b2Vec2 a = joint->GetAnchorA();
		const b2Vec2 b = joint->GetAnchorB();
		JointWatch& w = g_watch;
		if (w.anchorsOff.empty() && !onBody(joint->GetBodyA(), a))
		{
			std::ostringstream out;
			out << "joint of type " << joint->GetType() << " at frame " << w.frame << ": anchor (" << a.x << ", "
				<< a.y << ") is off its first body at (" << joint->GetBodyA()->GetPosition().x << ", "
				<< joint->GetBodyA()->GetPosition().y << ")";
			w.anchorsOff = out.str();
		}
		std::string kind;
		float gives = 0.0f;
		switch (joint->GetType())
		{
		case e_revoluteJoint:
		case e_weldJoint:
			kind = joint->GetType() == e_revoluteJoint ? "hinge" : "weld";
			gives = (b - a).Length();
			if (joint->GetType() == e_revoluteJoint)
			{
				b2RevoluteJoint* hinge = static_cast<b2RevoluteJoint*>(joint);
				watchMachine(w.gate, hinge, hinge->GetJointAngle());
			}
			break;
		case e_prismaticJoint:
		{
			// The second anchor runs along the axis from the first, between the limits.
			b2PrismaticJoint* slider = static_cast<b2PrismaticJoint*>(joint);
			const b2Vec2 axis = joint->GetBodyA()->GetWorldVector(slider->GetLocalAxisA());
			const b2Vec2 d = b - a;
			const float along = b2Dot(d, axis);
			const float across = std::fabs(b2Cross(axis, d));
			const float beyond = std::max({0.0f, slider->GetLowerLimit() - along, along - slider->GetUpperLimit()});
			kind = "slider";
			gives = std::max(across, beyond);
			watchMachine(w.shelf, slider, slider->GetJointTranslation());
			break;
		}
		case e_distanceJoint:
			// A soft spring stretches: only its ends are checked, on their bodies.
			kind = "spring";
			gives = onBody(joint->GetBodyB(), b) ? 0.0f : (b - joint->GetBodyB()->GetPosition()).Length();
			break;
		default:
			kind = "other";
			break;
		}
		w.joints[kind].see(gives, w.frame);
	}
};

framework::App* createWatchingGame(framework::OSInterface* os, gr::Context* context)
{
	return new JointWatchingGame(context, os);
}

void installResourceManager(gr::Context* context)
{
	hgr::ResourceManager::setDefault(new hgr::DefaultResourceManager(context));
}

/** The platform record of a run on the demo's data set with a documents folder of its own, while it lives. */
class DemoPlatform
{
public:
	explicit DemoPlatform(const std::string& documents) : m_saved(pf::PlatformInfo::get())
	{
		pf::PlatformInfo info = m_saved;
		info.bundlePath = ENGINE_DEMO_DIR;
		info.documentsPath = documents.c_str();
		info.setSetting("keys.file", "");
		info.setSetting("frame-rate", "0");
		pf::PlatformInfo::set(info);
	}
	~DemoPlatform() { pf::PlatformInfo::set(m_saved); }

private:
	pf::PlatformInfo m_saved;
};

/** What one play of the third level printed and how it ended; failure says what kept it from starting. */
struct LevelPlay
{
	int status = -1;
	std::string printed;
	std::string failure;
};

LevelPlay playLevelThree()
{
	LevelPlay play;
	testsupport::ScratchDir scratch{"demo-joints"};
	const std::string documents = scratch.file("documents");
	if (mkdir(documents.c_str(), 0755) != 0)
	{
		play.failure = "cannot make " + documents;
		return play;
	}
	testsupport::writeFile(documents + "/settings.lua", demorun::encryptedSave(SETTINGS));
	DemoPlatform platform(documents);
	g_watch = JointWatch();

	framework::ScriptedInput input;
	lang::String error;
	if (!input.parse(levelThreeInput().c_str(), error))
	{
		play.failure = error.c_str();
		return play;
	}
	AppController::Hooks hooks;
	hooks.configureApp = configureApp;
	hooks.createApp = createWatchingGame;
	hooks.installResourceManager = installResourceManager;
	hooks.releaseResourceManager = hgr::ResourceManager::releaseDefault;
	framework::ShellOptions options;
	options.headless = true;
	options.frames = RUN_FRAMES;
	options.frameTime = 1.0f / 60.0f;
	options.input = &input;
	testing::internal::CaptureStdout();
	play.status = framework::runApplication(hooks, options);
	play.printed = testing::internal::GetCapturedStdout();
	return play;
}

/** The third level played once in this process, whichever of its tests asks first; the watch is g_watch. */
const LevelPlay& levelThreePlayed()
{
	static const LevelPlay play = playLevelThree();
	return play;
}

TEST(DemoJointsTest, EveryJointOfTheThirdLevelHoldsThroughGliderHitsUntilTheResult)
{
	const LevelPlay& play = levelThreePlayed();
	ASSERT_EQ("", play.failure);
	ASSERT_EQ(0, play.status) << play.printed;
	const std::string& printed = play.printed;
	const JointWatch& game = g_watch;

	// Every glider flew and the level ended with its result.
	EXPECT_NE(std::string::npos, printed.find("THE SWINGING GATE: score ")) << printed;
	EXPECT_NE(std::string::npos, printed.find(", gliders 4\n")) << printed;
	EXPECT_TRUE(game.levelEnded) << "no result after " << game.frame << " frames";
	EXPECT_EQ(std::string::npos, printed.find("GATE: score 0,")) << "no glider hit a thing: " << printed;

	EXPECT_TRUE(game.anchorsOff.empty()) << game.anchorsOff;
	for (const char* kind : {"hinge", "weld", "slider", "spring"})
	{
		const auto found = game.joints.find(kind);
		ASSERT_NE(game.joints.end(), found) << "no " << kind << " in the level";
		expectHeld(found->second, std::string("the ") + kind);
	}
	// The gate swings on its hinge through every hit: it was there for the whole level, its middle as far
	// from the pivot's as it was built, nearer or farther only for a moment at a hit.
	EXPECT_EQ(game.levelFrames, game.joints.at("hinge").frames) << "the gate broke: the test throws no longer fit";
	EXPECT_EQ(game.levelFrames, game.gateFromPivot.frames);
	expectHeld(game.gateFromPivot, "the gate's middle from the pivot's");
}

/** The frames of play at which a machine turned, for a message. */
std::string describe(const Machine& machine)
{
	std::string text = "turned at frames";
	for (int turn : machine.turns)
		text += " " + std::to_string(turn);
	return text + ", first hit at frame " + std::to_string(machine.firstHit);
}

TEST(DemoJointsTest, TheGateSwingsAndTheShelfRunsBetweenTheirEndsThroughGliderHits)
{
	const LevelPlay& play = levelThreePlayed();
	ASSERT_EQ("", play.failure);
	ASSERT_EQ(0, play.status) << play.printed;
	const JointWatch& game = g_watch;
	ASSERT_TRUE(game.levelEnded) << "no result after " << game.frame << " frames";

	// From the level's first frame to its last, each machine gets from one end to the other within a few
	// seconds, and goes on after a glider hit it.
	const struct
	{
		const char* name;
		const Machine& machine;
		int turnFrames;
	} machines[] = {{"gate", game.gate, GATE_TURN_FRAMES}, {"shelf", game.shelf, SHELF_TURN_FRAMES}};
	for (const auto& m : machines)
	{
		EXPECT_LE(m.machine.longestWithoutTurn(game.levelFrames), m.turnFrames)
			<< "the " << m.name << " stood still over " << game.levelFrames << " frames of play: "
			<< describe(m.machine);
		EXPECT_NE(0, m.machine.firstHit) << "no glider hit the " << m.name << ": the test throws no longer fit";
		EXPECT_GE(m.machine.turnsAfterHit(), 2) << "the " << m.name << " " << describe(m.machine);
	}
}

} // namespace

#endif
