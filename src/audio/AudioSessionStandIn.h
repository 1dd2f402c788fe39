// Linux stand-in for the handset's audio session: records the category and active state the output asks for.
#pragma once

#include <cstdint>

namespace audio
{

/** Four-character code as the handset's audio APIs spell their constants. */
constexpr uint32_t fourCharCode(char a, char b, char c, char d)
{
	return (static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
		(static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
		(static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) | static_cast<uint32_t>(static_cast<unsigned char>(d));
}

/**
 * The process-wide audio session. The handset mixes our sound with other
 * applications' according to the session's category and only while it is
 * active; Linux has no such thing, so this keeps what was asked for where
 * callers and tests can see it. Calls are not tested for errors on the
 * handset either, so none of these fails.
 */
class AudioSession
{
public:
	static constexpr uint32_t PROPERTY_AUDIO_CATEGORY = fourCharCode('a', 'c', 'a', 't');
	static constexpr uint32_t CATEGORY_AMBIENT_SOUND = fourCharCode('a', 'm', 'b', 'i');
	/** The category before anything sets one. */
	static constexpr uint32_t CATEGORY_NONE = 0;

	/** Prepares the session; repeated calls are harmless. */
	static void initialize();

	/** Sets a session property from size bytes at data; the audio category is the one kept. */
	static void setProperty(uint32_t property, uint32_t size, const void* data);

	static void setActive(bool active);

	static bool isInitialized();
	static uint32_t getCategory();
	static bool isActive();
};

} // audio
