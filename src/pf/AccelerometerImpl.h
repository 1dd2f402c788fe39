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
