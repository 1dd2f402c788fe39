// The platform half of the accelerometer: the reading gate, and where raw samples come from.
#pragma once

#include "lang/Object.h"

namespace pf
{

class AccelerometerImpl : public lang::Object
{
public:
	bool enabled = false;

	/**
	 * Gives one raw sample in g; false when there is none this time. Called on
	 * the sampling timer's thread, never on the main thread.
	 */
	typedef bool (*SampleSource)(float* x, float* y, float* z);

	/**
	 * Replaces the sample source; null leaves none (a desktop has no sensor,
	 * so none is set unless the shell or a test injects one).
	 */
	static void setSampleSource(SampleSource source);

	/**
	 * Makes the first attached joystick or gamepad with at least two axes the
	 * sample source: axes 0, 1 and 2 give x, y and z in g (z is -1, the pull of
	 * a handset lying flat, without a third axis). False when none is
	 * attached. startUpdates calls it when the setting "accelerometer.joystick"
	 * is on and no source was injected.
	 */
	static bool useJoystick();

	/** Whether samples can arrive at all. */
	static bool hasSensor();

	/**
	 * Starts sampling every interval seconds: each sample the source gives is
	 * posted to the main-thread queue and there handed, with the context's
	 * orientation, to pf::Accelerometer::addSample. Restarting replaces the
	 * interval. False when no timer can run.
	 */
	static bool startUpdates(float intervalSeconds);

	/** Stops sampling; samples already posted still arrive. */
	static void stopUpdates();
};

} // pf
