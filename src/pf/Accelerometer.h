// The device's acceleration in the screen's axes, low-pass filtered, read by any number of objects.
#pragma once

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/Vector3.h"

namespace pf
{

class AccelerometerImpl;

/**
 * One filtered sample is shared by the whole process; each object only gates
 * reading it. Filtering goes on while objects are disabled, so enabling gives
 * the current value at once.
 */
class Accelerometer : public lang::Object
{
public:
	Accelerometer();
	~Accelerometer() override;

	/** Lets getAcceleration answer; always true. */
	bool enable();
	void disable();

	/** The filtered x, y, z in g while enabled; (0, 0, 0) while disabled. */
	lang::Vector3 getAcceleration() const;

	/**
	 * Takes one raw sample: remaps it to the screen's axes for the context
	 * orientation (0 to 3; another value keeps the previous remapped sample)
	 * and filters each axis as 0.2 of the new value plus 0.8 of the old.
	 */
	static void addSample(float x, float y, float z, int orientation);

	/** The last remapped raw sample (before filtering). */
	static lang::Vector3 getRemappedSample();

	/** Zeroes the shared sample, as at program start (tests). */
	static void resetSample();

private:
	lang::Ptr<AccelerometerImpl> m_impl;
};

} // pf
