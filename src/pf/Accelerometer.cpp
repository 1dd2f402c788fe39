// The device's acceleration in the screen's axes, low-pass filtered, read by any number of objects.
#include "pf/Accelerometer.h"

#include "pf/AccelerometerImpl.h"

namespace pf
{

namespace
{
/** Weight of the newest sample; the filtered value keeps the rest. */
const float NEW_SAMPLE_WEIGHT = 0.2f;
const float OLD_VALUE_WEIGHT = 0.8f;

// Zero-initialised before any code runs, as the game expects at start.
lang::Vector3 s_remapped;
lang::Vector3 s_filtered;
} // namespace

Accelerometer::Accelerometer() : m_impl(new AccelerometerImpl()) {}

Accelerometer::~Accelerometer() {}

bool Accelerometer::enable()
{
	m_impl->enabled = true;
	return true;
}

void Accelerometer::disable()
{
	m_impl->enabled = false;
}

lang::Vector3 Accelerometer::getAcceleration() const
{
	return m_impl->enabled ? s_filtered : lang::Vector3();
}

void Accelerometer::addSample(float x, float y, float z, int orientation)
{
	// The handset's axes turned into the screen's for each way the screen can face; z always points out of it.
	switch (orientation)
	{
	case 0: s_remapped = lang::Vector3(x, y, -z); break;
	case 1: s_remapped = lang::Vector3(-y, x, -z); break;
	case 2: s_remapped = lang::Vector3(x, -y, -z); break;
	case 3: s_remapped = lang::Vector3(y, x, -z); break;
	default: break;
	}
	s_filtered.x = NEW_SAMPLE_WEIGHT * s_remapped.x + OLD_VALUE_WEIGHT * s_filtered.x;
	s_filtered.y = NEW_SAMPLE_WEIGHT * s_remapped.y + OLD_VALUE_WEIGHT * s_filtered.y;
	s_filtered.z = NEW_SAMPLE_WEIGHT * s_remapped.z + OLD_VALUE_WEIGHT * s_filtered.z;
}

lang::Vector3 Accelerometer::getRemappedSample()
{
	return s_remapped;
}

void Accelerometer::resetSample()
{
	s_remapped = lang::Vector3();
	s_filtered = lang::Vector3();
}

} // pf
