// The accelerometer's platform half on Linux: no sensor of its own; an injected source is sampled by an SDL timer.
#include "pf/AccelerometerImpl.h"

#include "pf/Accelerometer.h"
#include "pf/MainThreadQueue.h"
#include "pf/PlatformInfo.h"
#include "pf/ShellHooks.h"

#include <SDL.h>

#include <atomic>
#include <mutex>

namespace pf
{

namespace
{
std::atomic<AccelerometerImpl::SampleSource> s_source{nullptr};
std::atomic<Uint32> s_intervalMillis{0};
std::mutex s_timerMutex;  // start and stop may come from the shell and from tests
SDL_TimerID s_timer = 0;
SDL_Joystick* s_joystick = nullptr;  // opened once, kept until exit
const float AXIS_FULL_SCALE = 32767.f;

bool joystickSource(float* x, float* y, float* z)
{
	if (!SDL_JoystickGetAttached(s_joystick))
		return false;
	*x = SDL_JoystickGetAxis(s_joystick, 0) / AXIS_FULL_SCALE;
	*y = SDL_JoystickGetAxis(s_joystick, 1) / AXIS_FULL_SCALE;
	*z = SDL_JoystickNumAxes(s_joystick) > 2 ? SDL_JoystickGetAxis(s_joystick, 2) / AXIS_FULL_SCALE : -1.f;
	return true;
}

Uint32 sampleOnTimer(Uint32, void*)
{
	float x, y, z;
	const AccelerometerImpl::SampleSource source = s_source.load();
	if (source && source(&x, &y, &z))
	{
		// The filter state is the main thread's: the sample travels there, with the orientation of that moment.
		MainThreadQueue::post([x, y, z] { Accelerometer::addSample(x, y, z, ShellHooks::orientation()); });
	}
	return s_intervalMillis.load();
}
} // namespace

void AccelerometerImpl::setSampleSource(SampleSource source)
{
	s_source.store(source);
}

bool AccelerometerImpl::useJoystick()
{
	if (!s_joystick)
	{
		if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
			return false;
		for (int i = 0; i < SDL_NumJoysticks() && !s_joystick; ++i)
		{
			SDL_Joystick* joystick = SDL_JoystickOpen(i);
			if (joystick && SDL_JoystickNumAxes(joystick) >= 2)
				s_joystick = joystick;
			else if (joystick)
				SDL_JoystickClose(joystick);
		}
		if (!s_joystick)
		{
			SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
			return false;
		}
	}
	s_source.store(&joystickSource);
	return true;
}

bool AccelerometerImpl::hasSensor()
{
	return s_source.load() != nullptr;
}

bool AccelerometerImpl::startUpdates(float intervalSeconds)
{
	if (!(intervalSeconds > 0.f))
		return false;
	// A gamepad can stand in for the handset's tilt, when the player asks for it.
	if (!s_source.load() && PlatformInfo::get().settingBool("accelerometer.joystick", false))
		useJoystick();
	std::lock_guard<std::mutex> lock(s_timerMutex);
	const Uint32 millis = static_cast<Uint32>(intervalSeconds * 1000.f + 0.5f);
	s_intervalMillis.store(millis > 0 ? millis : 1);
	if (s_timer)
		return true;
	if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0)
		return false;
	s_timer = SDL_AddTimer(s_intervalMillis.load(), &sampleOnTimer, nullptr);
	if (!s_timer)
	{
		SDL_QuitSubSystem(SDL_INIT_TIMER);
		return false;
	}
	return true;
}

void AccelerometerImpl::stopUpdates()
{
	std::lock_guard<std::mutex> lock(s_timerMutex);
	if (!s_timer)
		return;
	SDL_RemoveTimer(s_timer);
	s_timer = 0;
	SDL_QuitSubSystem(SDL_INIT_TIMER);
}

} // pf
