// The process's one look for a sound device, kept quiet when there is none.
#pragma once

namespace audio
{

/**
 * Whether the default sound device opens, found once per process: every
 * output, and the movies through the shell, ask here, so a machine without
 * a device is tried once and not again by each player of sound.
 *
 * Without a device the sound libraries print lines of their own (ALSA's
 * configuration errors, OpenAL Soft's failed open) that tell the player
 * nothing beyond the game's one line saying so. The probe keeps what they
 * print while it runs and lets it through only when a device opened; after
 * the probe they print as they always do, where sound fails in earnest.
 * Standard error belongs to the whole process, so it can be kept aside only
 * while the process has one thread: the shell probes before it starts any.
 * A probe that finds more threads running lets the libraries' lines through.
 */
class SoundDeviceProbe
{
public:
	/** Probes on the first call (a caller on another thread meanwhile waits for it); the same answer after. */
	static bool found();
};

} // audio
