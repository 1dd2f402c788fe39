// The game's frame: eased zoom, pinch, keys, volume, turning over, resolution, drawing; input and activation.
#include "gameapp/GameApp.h"

#include "framework/OSInterface.h"
#include "gameapp/GameCenter.h"
#include "gameapp/GameLua.h"
#include "game/LuaResources.h"
#include "gr/Context.h"
#include "gr/SceneGuard.h"
#include "lang/Debug.h"
#include "lua/LuaTable.h"
#include "pf/Accelerometer.h"
#include "pf/Orientation.h"
#include "pf/RatingPrompt.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
const float MIN_SCALE = 0.01f;
const float MAX_SCALE = 100.f;
/** How far the filtered gravity must lean before the display turns over. */
const float TURN_OVER_THRESHOLD = 0.75f;

/** The only keys whose states the scripts see after start-up. */
const int PUBLISHED_KEYS[] = {framework::App::KEY_LBUTTON, framework::App::KEY_BACK, framework::App::KEY_MENU,
                              framework::App::KEY_VOLUME_UP, framework::App::KEY_VOLUME_DOWN};

/** The two-finger pinch, shared by all frames. */
struct Pinch
{
	// Static, so it lasts across frames and is shared by any GameApp; startDistance and startScale
	// are the finger distance and world scale when the two touches began.
	bool active = false;
	float startDistance = 0.f;
	float startScale = 1.f;
} s_pinch;

// Example: 0.005 gives 0.01 and 250 gives 100; NaN gives 0.01, since both comparisons with it are
// false.
float clampScale(float scale)
{
	return std::min(MAX_SCALE, std::max(MIN_SCALE, scale));
}
} // namespace

void GameApp::update(float dt, gr::Context* context)
{
	if (getTouches().size() > 2)
		framework::App::activate(false); // a third finger resets keys and touches
	// Zoom eases before the pinch, so a running pinch has the last word on the scale this frame;
	// keys are published before volumeKeys, which reads the pressed table they fill.
	easeZoom(dt);
	pinch();
	publishKeys();
	volumeKeys();
	turnOver(context);
	switchResolution(context);
	{
		gr::SceneGuard scene(context);
		context->clear(m_host->getBGColor(), true, true, true);
		m_host->update(dt);
	}
	context->present();
	context->getStatistics().clear();

	// dx, dy and wheelTriggered are cleared after the host's step, so the scripts see each move
	// and wheel notch for one frame.
	lua::LuaTable& cursor = m_host->getCursorTable();
	cursor.setNumber("dx", 0.f);
	cursor.setNumber("dy", 0.f);
	cursor.setBoolean("wheelTriggered", false);
}

void GameApp::startZoom(float to, float duration)
{
	m_zoomFrom = m_worldScale;
	m_zoomTo = clampScale(to);
	m_zoomTime = 0.f;
	m_zoomDuration = duration;
}

void GameApp::easeZoom(float dt)
{
	// A time of -1 means no zoom; written as a negated comparison, it also skips when the time is
	// NaN.
	if (!m_smoothZooming || !(m_zoomTime > -1.f))
		return;
	const float t = m_zoomTime + dt;
	m_zoomTime = t;
	if (t > m_zoomDuration)
	{
		m_zoomTime = -1.f;
		m_worldScale = m_zoomTo;
	}
	else
	{
		// An ease-out cubic: fast at first, slowing into the target.
		const float h = t / m_zoomDuration - 1.f;
		// Example: from 1 to 2 over 0.5 s at t 0.25, h is -0.5, 1 + h³ is 0.875 and the scale
		// 1.875; at t 0 it is the start and at the duration the target.
		m_worldScale = m_zoomFrom + (1.f + h * h * h) * (m_zoomTo - m_zoomFrom);
	}
	m_worldScale = clampScale(m_worldScale);
}

void GameApp::pinch()
{
	const lang::Array<framework::TouchEvent>& touches = getTouches();
	if (touches.size() != 2)
	{
		s_pinch.active = false;
		return;
	}
	const float dx = static_cast<float>(touches[0].x) - static_cast<float>(touches[1].x);
	const float dy = static_cast<float>(touches[0].y) - static_cast<float>(touches[1].y);
	const float distance = std::sqrt(dx * dx + dy * dy);
	if (!s_pinch.active)
	{
		s_pinch.active = true;
		s_pinch.startDistance = distance;
		s_pinch.startScale = m_worldScale;
	}
	// The baseline must be positive and finite: two touches on one point give 0, and the scale
	// then stays put for the rest of that pinch. Example: a start of 100 at scale 1 and a distance
	// of 150 give 1.5.
	if (s_pinch.startDistance > FLT_MIN && s_pinch.startDistance < FLT_MAX)
		m_worldScale = distance / s_pinch.startDistance * s_pinch.startScale;
}

void GameApp::publishKeys()
{
	lua::LuaTable& pressed = m_host->getKeyPressedTable();
	lua::LuaTable& released = m_host->getKeyReleasedTable();
	lua::LuaTable& hold = m_host->getKeyHoldTable();
	for (int key : PUBLISHED_KEYS)
	{
		const char* name = getKeyName(key);
		pressed.setBoolean(name, m_keyPressedFlags[key]);
		released.setBoolean(name, m_keyReleasedFlags[key]);
		hold.setBoolean(name, isKeyDown(key));
		// Pressed and released are edge flags from keyDown and keyUp, cleared once published, so
		// each shows for one frame; hold comes from isKeyDown.
		m_keyPressedFlags[key] = m_keyReleasedFlags[key] = false;
	}
}

void GameApp::stepVolume(float delta)
{
	// Kept in 0 to 1: 0.95 + 0.1 gives 1; the value is also written to settings.volume for the
	// scripts.
	const float volume = std::max(0.f, std::min(1.f, m_luaResources->getMasterVolume() + delta));
	m_luaResources->setMasterVolume(volume);
	m_host->getTable("settings").setNumber("volume", volume);
}

void GameApp::volumeKeys()
{
	const lua::LuaTable& pressed = m_host->getKeyPressedTable();
	auto isPressed = [&pressed](const char* name) { return pressed.isBoolean(name) && pressed.getBoolean(name); };
	if (isPressed("VOLUME_UP") || isPressed("ADD"))
		stepVolume(0.1f);
	if (isPressed("VOLUME_DOWN") || isPressed("SUBTRACT"))
		stepVolume(-0.1f);
}

void GameApp::turnOver(gr::Context* context)
{
	const float y = m_accelerometer->getAcceleration().y;
	int orientation = -1;
	// When the context's orientation is 1, a y above 0.75 asks for 3; in any other, a y at or
	// below -0.75 asks for 1. Between these nothing changes, so a small tilt never turns the
	// display.
	if (context->getOrientation() == 1)
	{
		if (y > TURN_OVER_THRESHOLD)
			orientation = 3;
	}
	else if (y <= -TURN_OVER_THRESHOLD)
	{
		orientation = 1;
	}
	if (orientation < 0)
		return;
	m_os->setOrientation(orientation);
	gameCenterSetOrientation(m_gameCenter, orientation);
	pf::currentOrientation = orientation;
	if (pf::orientationObserver)
		pf::orientationObserver->orientationChanged(orientation);
}

void GameApp::switchResolution(gr::Context* context)
{
	if (!m_host->isString("deviceModel") || !(m_host->getString("deviceModel") == "iphone4"))
		return;
	if (!m_host->isBoolean("changeResolution") || !m_host->getBoolean("changeResolution"))
		return;
	if (m_host->isString("wantedResolution") && m_host->getString("wantedResolution") == "FULL")
	{
		m_os->setResolution(context->getScreenWidth(), context->getScreenHeight());
		lang::printDebug("Retina resolution\n");
	}
	else
	{
		// Any wantedResolution other than "FULL" halves the screen: 640 by 960 gives 320 by 480.
		m_os->setResolution(context->getScreenWidth() / 2, context->getScreenHeight() / 2);
		lang::printDebug("Half resolution\n");
	}
	m_host->setBoolean("changeResolution", false);
}

void GameApp::keyDown(int key)
{
	if (key >= 0 && key < KEY_COUNT)
		m_keyPressedFlags[key] = true;
}

void GameApp::keyUp(int key)
{
	if (key >= 0 && key < KEY_COUNT)
		m_keyReleasedFlags[key] = true;
}

void GameApp::resolutionChanged() {}

void GameApp::mouseMove(int x, int y)
{
	if (!m_host)
		return;
	lua::LuaTable& cursor = m_host->getCursorTable();
	// A missing x or y counts as 0; dx is from the previous move, so of several moves in one frame
	// only the last one's delta stays.
	const float oldX = cursor.isNumber("x") ? cursor.getNumber("x") : 0.f;
	const float oldY = cursor.isNumber("y") ? cursor.getNumber("y") : 0.f;
	cursor.setNumber("x", static_cast<float>(x));
	cursor.setNumber("y", static_cast<float>(y));
	cursor.setNumber("dx", static_cast<float>(x) - oldX);
	cursor.setNumber("dy", static_cast<float>(y) - oldY);
}

void GameApp::mouseWheel(int delta)
{
	// The step is 0.1 below scale 1, else 0.2; Shift makes it 0.005 or 0.01.
	float step = m_worldScale < 1.f ? 0.1f : 0.2f;
	if (isKeyDown(KEY_SHIFT))
		step *= 0.05f;
	if (m_smoothZooming)
	{
		m_savedWorldScale = m_worldScale;
		// A running zoom between 0.6 and the maximum is extended by half a step per notch and
		// restarted over the rest of one second: at m_zoomTime 0.2 the new duration is 0.8.
		if (m_zoomTime > -1.f && m_worldScale > 0.6f && m_worldScale < m_maxWorldScale)
		{
			// Another notch while zooming extends the running zoom.
			m_zoomTo = clampScale(m_zoomTo + delta * 0.5f * step);
			m_zoomFrom = m_worldScale;
			m_zoomDuration = 1.f - m_zoomTime;
			m_zoomTime = 0.f;
		}
		else
		{
			startZoom(m_worldScale + step * delta, 0.5f);
		}
	}
	else if (!isKeyDown(KEY_CONTROL))
	{
		m_savedWorldScale = m_worldScale;
		// Without smooth zooming, Control blocks the change; a notch only moves the scale while it
		// is inside the range, then it is clamped.
		if ((delta < 0 && m_worldScale > MIN_SCALE) || (delta > 0 && m_worldScale < MAX_SCALE))
			m_worldScale += step * delta;
		m_worldScale = clampScale(m_worldScale);
	}
	lua::LuaTable& cursor = m_host->getCursorTable();
	cursor.setNumber("wheel", static_cast<float>(delta));
	cursor.setBoolean("wheelTriggered", true);
}

void GameApp::activate(bool active)
{
	framework::App::activate(active);
	if (m_host)
		m_host->notifyActivation(active);
	if (active)
	{
		m_accelerometer->enable();
		ratingPromptAppEnteredForeground();
	}
	else
	{
		m_accelerometer->disable();
	}
}

bool GameApp::activateAudio(bool active)
{
	m_audioActive = active;
	game::Resources* resources = m_luaResources->getResources();
	if (!active)
	{
		resources->stopAudioInput();
		resources->stopAudioOutput();
		return true;
	}
	bool wanted = true;
	if (m_host && m_host->isTable("settings"))
	{
		const lua::LuaTable settings = m_host->getTable("settings");
		// Audio is wanted unless settings.audioEnabled is a boolean false; an absent entry means
		// wanted.
		wanted = !(settings.isBoolean("audioEnabled") && !settings.getBoolean("audioEnabled"));
	}
	bool answer = true;
	// The answer is that of starting output alone; with no output, or output not wanted, it is
	// true and the input is still started.
	if (wanted && resources->getAudioOutput())
		answer = resources->startAudioOutput();
	if (resources->getAudioInput())
		resources->startAudioInput();
	return answer;
}
