// The accelerometer: axis remaps per orientation, the low-pass filter, the reading gate and timed sampling.
#include "pf/Accelerometer.h"
#include "pf/AccelerometerImpl.h"
#include "pf/MainThreadQueue.h"
#include "pf/ShellHooks.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

namespace
{

// Each test starts and ends with the shared sample and filter state reset and the main-thread
// queue emptied, because the filtered value lives outside any one Accelerometer object.
class AccelerometerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		pf::Accelerometer::resetSample();
		pf::MainThreadQueue::clear();
	}
	// Updates are stopped before the sample source, the shell hooks and the queue are cleared, so
	// no timed sample from one test is left queued for the next; installing a default ShellHooks
	// drops the orientation hook a test set.
	void TearDown() override
	{
		pf::AccelerometerImpl::stopUpdates();
		pf::AccelerometerImpl::setSampleSource(nullptr);
		pf::ShellHooks::install(pf::ShellHooks());
		pf::MainThreadQueue::clear();
		pf::Accelerometer::resetSample();
	}
};

// Compares per axis within 1e-6, and labels each failure with the case it came from.
void expectNear(const lang::Vector3& expected, const lang::Vector3& got, const char* what)
{
	EXPECT_NEAR(expected.x, got.x, 1e-6f) << what;
	EXPECT_NEAR(expected.y, got.y, 1e-6f) << what;
	EXPECT_NEAR(expected.z, got.z, 1e-6f) << what;
}

TEST_F(AccelerometerTest, EachOrientationRemapsTheAxesAndOneSampleWeighsAFifth)
{
	// Each orientation's expected remap of the raw sample (0.1, 0.9, 0.3). For example,
	// orientation 1 turns (x, y, z) into (-y, x, -z).
	const struct
	{
		int orientation;
		lang::Vector3 remapped;
	} cases[] = {
		{0, {0.1f, 0.9f, -0.3f}},
		{1, {-0.9f, 0.1f, -0.3f}},
		{2, {0.1f, -0.9f, -0.3f}},
		{3, {0.9f, 0.1f, -0.3f}},
	};
	pf::Accelerometer reader;
	reader.enable();
	for (const auto& c : cases)
	{
		// Resetting clears the filtered value too, so one sample from zero reads as 0.2 times its
		// remap.
		pf::Accelerometer::resetSample();
		pf::Accelerometer::addSample(0.1f, 0.9f, 0.3f, c.orientation);
		const std::string what = "orientation " + std::to_string(c.orientation);
		expectNear(c.remapped, pf::Accelerometer::getRemappedSample(), what.c_str());
		expectNear(c.remapped * 0.2f, reader.getAcceleration(), what.c_str());
	}
	// The worked example: orientation 3 from a zero state.
	expectNear(lang::Vector3(0.18f, 0.02f, -0.06f), reader.getAcceleration(), "worked example");
}

TEST_F(AccelerometerTest, UnknownOrientationFiltersThePreviousRemappedSampleAgain)
{
	pf::Accelerometer::addSample(0.1f, 0.9f, 0.3f, 3);
	// Orientations -1, 4 and 99 fall outside 0 to 3. Their raw values are ignored, but each still
	// runs one filter step on the last remapped sample.
	for (int orientation : {-1, 4, 99})
		pf::Accelerometer::addSample(5.f, 5.f, 5.f, orientation);
	pf::Accelerometer reader;
	reader.enable();
	expectNear(lang::Vector3(0.9f, 0.1f, -0.3f), pf::Accelerometer::getRemappedSample(), "kept");
	// Four steps leave 0.8^4 = 0.4096 of the distance to go, so the value is 0.5904 of the remap.
	const float remaining = std::pow(0.8f, 4.f);
	expectNear(lang::Vector3(0.9f, 0.1f, -0.3f) * (1.f - remaining), reader.getAcceleration(), "filtered 4 times");
}

TEST_F(AccelerometerTest, ConstantSampleConvergesByEightTenthsPerStep)
{
	pf::Accelerometer reader;
	reader.enable();
	const lang::Vector3 target(0.f, -1.f, 0.5f);  // orientation 0 remap of (0, -1, -0.5)
	for (int n = 1; n <= 30; ++n)
	{
		pf::Accelerometer::addSample(0.f, -1.f, -0.5f, 0);
		// After n equal samples, 0.8^n of the gap remains. With n = 2, y reads -1 * (1 - 0.64) =
		// -0.36.
		const float remaining = std::pow(0.8f, static_cast<float>(n));
		const lang::Vector3 got = reader.getAcceleration();
		ASSERT_NEAR(target.y * (1.f - remaining), got.y, 1e-5f) << "after " << n;
		ASSERT_NEAR(target.z * (1.f - remaining), got.z, 1e-5f) << "after " << n;
	}
}

TEST_F(AccelerometerTest, DisabledObjectReadsZeroWhileTheFilterRunsOn)
{
	pf::Accelerometer gated;
	pf::Accelerometer other;
	other.enable();
	pf::Accelerometer::addSample(0.1f, 0.9f, 0.3f, 3);
	expectNear(lang::Vector3(), gated.getAcceleration(), "never enabled");
	// This second sample lands while gated is still disabled. The shared filter counts it anyway,
	// so after enable it reads 1 - 0.8^2 = 0.36 of the remap.
	pf::Accelerometer::addSample(0.1f, 0.9f, 0.3f, 3);
	EXPECT_TRUE(gated.enable());
	expectNear(other.getAcceleration(), gated.getAcceleration(), "enabled reads the shared value");
	expectNear(lang::Vector3(0.9f, 0.1f, -0.3f) * 0.36f, gated.getAcceleration(), "both samples counted");
	gated.disable();
	expectNear(lang::Vector3(), gated.getAcceleration(), "disabled again");
}

// A sample source that always reports a reading of (0, 1, 0).
bool tiltedSource(float* x, float* y, float* z)
{
	*x = 0.f;
	*y = 1.f;
	*z = 0.f;
	return true;
}

int orientationOne()
{
	return 1;
}

// The sampler only posts work to MainThreadQueue; the filtered state changes when runPending runs
// that work.
TEST_F(AccelerometerTest, TimedSamplesReachTheFilterOnlyThroughTheQueue)
{
	EXPECT_FALSE(pf::AccelerometerImpl::hasSensor()) << "a desktop has no sensor of its own";
	ASSERT_TRUE(pf::AccelerometerImpl::startUpdates(1.f / 200.f));
	pf::ShellHooks hooks;
	hooks.contextOrientation = &orientationOne;
	pf::ShellHooks::install(hooks);
	// A 50 ms wait at a 5 ms interval would give several samples if any source were set.
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_EQ(0, pf::MainThreadQueue::pending()) << "no source, no samples";

	pf::AccelerometerImpl::setSampleSource(&tiltedSource);
	EXPECT_TRUE(pf::AccelerometerImpl::hasSensor());
	// The loop polls every 5 ms for up to 5000 ms until the first queued sample appears.
	for (int waited = 0; pf::MainThreadQueue::pending() == 0 && waited < 5000; waited += 5)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	pf::AccelerometerImpl::stopUpdates();
	expectNear(lang::Vector3(), pf::Accelerometer::getRemappedSample(), "nothing filtered before the loop runs");
	ASSERT_GT(pf::MainThreadQueue::runPending(), 0);
	// With orientation 1 from the hooks, the raw (0, 1, 0) becomes (-1, 0, 0).
	expectNear(lang::Vector3(-1.f, 0.f, 0.f), pf::Accelerometer::getRemappedSample(), "remapped for orientation 1");
}

TEST_F(AccelerometerTest, AttachedJoystickAxesStandInForTheSensor)
{
	ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_JOYSTICK)) << SDL_GetError();
	const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 0, 0);
	ASSERT_GE(index, 0) << SDL_GetError();
	SDL_Joystick* pad = SDL_JoystickOpen(index);
	ASSERT_NE(nullptr, pad);
	// Full-scale axis values, which the expected sample reads as 1 and -1 g.
	SDL_JoystickSetVirtualAxis(pad, 0, 32767);
	SDL_JoystickSetVirtualAxis(pad, 1, -32767);
	SDL_JoystickUpdate();

	// With the virtual pad attached, the implementation takes its axes as the sample source, and
	// hasSensor then reports true.
	ASSERT_TRUE(pf::AccelerometerImpl::useJoystick());
	EXPECT_TRUE(pf::AccelerometerImpl::hasSensor());
	ASSERT_TRUE(pf::AccelerometerImpl::startUpdates(1.f / 200.f));
	for (int waited = 0; pf::MainThreadQueue::pending() == 0 && waited < 5000; waited += 5)
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	pf::AccelerometerImpl::stopUpdates();
	ASSERT_GT(pf::MainThreadQueue::runPending(), 0);
	// Orientation 3 without a shell: (x, y, z) = (1, -1, -1), no third axis, remaps to (-1, 1, 1).
	expectNear(lang::Vector3(-1.f, 1.f, 1.f), pf::Accelerometer::getRemappedSample(), "axes in g");

	SDL_JoystickClose(pad);
	SDL_JoystickDetachVirtual(index);
	SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

TEST_F(AccelerometerTest, IntervalMustBePositive)
{
	// The interval in seconds is refused when it is zero, negative or NaN.
	EXPECT_FALSE(pf::AccelerometerImpl::startUpdates(0.f));
	EXPECT_FALSE(pf::AccelerometerImpl::startUpdates(-1.f));
	EXPECT_FALSE(pf::AccelerometerImpl::startUpdates(NAN));
}

} // namespace
