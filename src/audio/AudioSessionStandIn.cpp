// The recorded state of the audio session stand-in.
#include "audio/AudioSessionStandIn.h"

#include <atomic>
#include <cstring>

namespace audio
{

namespace
{
// Atomics, so any thread may set or read the session state without a lock.
std::atomic<bool> s_initialized(false);
std::atomic<uint32_t> s_category(AudioSession::CATEGORY_NONE);
std::atomic<bool> s_active(false);
} // namespace

void AudioSession::initialize()
{
	s_initialized = true;
}

void AudioSession::setProperty(uint32_t property, uint32_t size, const void* data)
{
	// Other properties, null data or a size other than four bytes leave the kept category
	// unchanged.
	if (property != PROPERTY_AUDIO_CATEGORY || !data || size != sizeof(uint32_t))
		return;
	uint32_t category = CATEGORY_NONE;
	// Copied bytewise, so data needs no particular alignment.
	memcpy(&category, data, sizeof(category));
	s_category = category;
}

void AudioSession::setActive(bool active)
{
	s_active = active;
}

bool AudioSession::isInitialized()
{
	return s_initialized;
}

uint32_t AudioSession::getCategory()
{
	return s_category;
}

bool AudioSession::isActive()
{
	return s_active;
}

} // audio
