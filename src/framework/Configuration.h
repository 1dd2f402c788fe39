// The start-up configuration record that the shell fills at launch and the game's configure hook adjusts.
#pragma once

#include "gr/Context.h"
#include "lang/Array.h"
#include "lang/String.h"

/**
 * Filled by the shell before the window exists, changed by the game's
 * configureApp, reset to these defaults when the application terminates.
 * The shell reads width, height, bits, depthbuffer and orientation; the other
 * fields are carried for the game and other platforms.
 */
struct Configuration
{
	lang::String name;
	int width = 0;                 ///< screen width in points, set by the shell
	int height = 0;                ///< screen height in points, set by the shell
	int bits = 16;                 ///< colour depth of the GL view: 32 gives 8-bit RGBA, else RGB 5-6-5
	bool fullscreen = true;
	bool showCursor = true;
	bool depthbuffer = false;      ///< the GL view makes a 16-bit depth buffer when set
	bool stencilbuffer = false;
	bool captureMouse = false;
	int iconResourceID = 0;
	const char** usedShaders = nullptr;
	const char** usedParticles = nullptr;
	int idleTime = 1;
	bool debugMemoryAllocs = false;
	int orientation = 0;           ///< display orientation 0 to 3
	lang::String dbusInterface;
	int framerate = 60;            ///< unread: the shell's frame cap has a setting of its own ("frame-rate")
	lang::String publisher;
	lang::String product;
	lang::Array<gr::Context::PlatformType> renderer;
	bool singleton = false;

	/** Back to the defaults above. */
	void reset();
};
