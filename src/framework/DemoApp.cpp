// The shell's own small application: a quad that moves toward the touch, shown until the game takes over.
#include "framework/DemoApp.h"

#include "gr/Context.h"

#include <cmath>

namespace framework
{

namespace
{
/** Fraction of the remaining way the quad covers in one second. */
const float FOLLOW_RATE = 8.0f;
/** Radians a second of the idle circle, and its radius as a share of the shorter side. */
const float IDLE_SPEED = 1.2f;
const float IDLE_RADIUS = 0.3f;
const int MARKER_SIZE = 8;
} // namespace

DemoApp::DemoApp(OSInterface* os, gr::Context* context) :
	App(os),
	m_x(context ? context->getWidth() * 0.5f : 0.0f),
	m_y(context ? context->getHeight() * 0.5f : 0.0f),
	m_angle(0.0f)
{
}

void DemoApp::update(float dt, gr::Context* context)
{
	const float width = float(context->getWidth());
	const float height = float(context->getHeight());
	float targetX, targetY;
	const bool touched = m_touches.m_size > 0;
	if (touched)
	{
		targetX = float(m_touches.m_a[0].x);
		targetY = float(m_touches.m_a[0].y);
	}
	else
	{
		m_angle += IDLE_SPEED * dt;
		const float radius = IDLE_RADIUS * std::fmin(width, height);
		targetX = width * 0.5f + radius * std::cos(m_angle);
		targetY = height * 0.5f + radius * std::sin(m_angle);
	}
	const float step = 1.0f - std::exp(-FOLLOW_RATE * dt);
	m_x += (targetX - m_x) * step;
	m_y += (targetY - m_y) * step;

	context->clear(BACKGROUND, true, false, false);
	context->fillRect(touched ? QUAD_TOUCHED : QUAD_IDLE, int(m_x) - QUAD_SIZE / 2, int(m_y) - QUAD_SIZE / 2,
		QUAD_SIZE, QUAD_SIZE);
	for (int i = 0; i < m_touches.m_size; ++i)
		context->fillRect(TOUCH_MARKER, m_touches.m_a[i].x - MARKER_SIZE / 2, m_touches.m_a[i].y - MARKER_SIZE / 2,
			MARKER_SIZE, MARKER_SIZE);
	context->present();
}

} // framework
