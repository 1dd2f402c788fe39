// The shell's own small application: a quad that moves toward the touch, shown until the game takes over.
#pragma once

#include "framework/App.h"

namespace framework
{

/**
 * Draws a dark background and a quad that glides toward the last touch (or
 * pointer) position and circles the screen's centre while nothing touches it;
 * every touch down shows a small marker. It proves the window, the frame loop
 * and input work before any game exists.
 */
class DemoApp : public App
{
public:
	/** Side of the quad in logical pixels. */
	static const int QUAD_SIZE = 48;
	static const uint32_t BACKGROUND = 0xFF202838;
	static const uint32_t QUAD_IDLE = 0xFFE8A030;
	static const uint32_t QUAD_TOUCHED = 0xFF40C060;
	static const uint32_t TOUCH_MARKER = 0xFFFFFFFF;

	DemoApp(OSInterface* os, gr::Context* context);

	void update(float dt, gr::Context* context) override;

	float getQuadX() const { return m_x; }
	float getQuadY() const { return m_y; }

private:
	float m_x;
	float m_y;
	float m_angle;
};

} // framework
