// The application base class: current-application record, key states, touch list, resource paths.
#include "framework/App.h"

#include "framework/OSInterface.h"
#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/Globals.h"

namespace framework
{

namespace
{
// Indexed by key code, with entry 0 for no key; getKeyName reads it directly, so the order here
// must match the key codes.
const char* const KEY_NAMES[App::KEY_COUNT] = {
	"NONE",
	"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
	"N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
	"PAGEDOWN", "PAGEUP", "HOME", "END", "INSERT", "DELETE", "RETURN", "SHIFT", "CONTROL", "TAB", "SPACE",
	"BACKSPACE", "PAUSE", "ESCAPE",
	"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
	"LEFT", "RIGHT", "UP", "DOWN", "LBUTTON", "MBUTTON", "RBUTTON",
	"0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
	"MULTIPLY", "ADD", "SUBTRACT", "DIVIDE", "LEFTSOFT", "RIGHTSOFT", "MIDDLE", "ASTERISK", "HASH", "CLEAR",
	"EDIT", "SEND", "VOLUME_UP", "VOLUME_DOWN", "KEY_GAMING_A", "KEY_GAMING_B", "KEY_BACK", "KEY_MENU",
	"KEY_ALT", "DASH",
};
} // namespace

App::App(OSInterface* os) : m_os(os), m_exitRequested(false), m_exitCode(0)
{
	for (bool& down : m_keyDown)
		down = false;
	// Registers this app as the current one that getInstance returns; the destructor clears the
	// record again.
	lang::globals.m_app = this;
}

App::~App()
{
	lang::globals.m_app = nullptr;
}

void App::keyDown(int)
{
}

void App::keyUp(int)
{
}

void App::orientationChanged()
{
}

void App::resolutionChanged()
{
}

void App::mouseMove(int, int)
{
}

void App::mouseWheel(int)
{
}

lang::String App::describeRun()
{
	return lang::String();
}

// Linear search by touch id over the active touches; -1 for an unknown id, which touchMoved and
// touchEnded then ignore.
int App::findTouch(intptr_t id) const
{
	for (int i = 0; i < m_touches.m_size; ++i)
	{
		if (m_touches.m_a[i].id == id)
			return i;
	}
	return -1;
}

void App::touchBegan(const TouchEvent& touch)
{
	m_touches.add(touch);
}

void App::touchMoved(const TouchEvent& touch)
{
	const int i = findTouch(touch.id);
	if (i >= 0)
		m_touches.m_a[i] = touch;
}

void App::touchEnded(const TouchEvent& touch)
{
	const int i = findTouch(touch.id);
	if (i >= 0)
		m_touches.remove(i);
}

// Activated or deactivated, held keys and active touches are forgotten, so none stays down across
// the switch.
void App::activate(bool)
{
	for (bool& down : m_keyDown)
		down = false;
	m_touches.resize(0);
}

bool App::activateAudio(bool)
{
	return true;
}

App* App::getInstance()
{
	return lang::globals.m_app;
}

bool App::hasInstance()
{
	return lang::globals.m_app != nullptr;
}

void App::shutdown()
{
	// Deleting runs the destructor, which already clears the record; the assignment after covers
	// the case with no app.
	if (App* app = lang::globals.m_app)
		delete app;
	lang::globals.m_app = nullptr;
	io::AppDataInputStream::setAppDataPath("");
	io::AppDataOutputStream::setAppDataPath("");
}

const char* App::getKeyName(int key)
{
	// No range check: key must lie from 0 to KEY_COUNT - 1.
	return KEY_NAMES[key];
}

void App::requestExit(int code)
{
	// Only the flag and the code are recorded; no step here ends the run.
	m_exitRequested = true;
	m_exitCode = code;
}

void App::setResourcePath(const lang::String& folder)
{
	m_resourcePath = io::PathName(folder);
}

lang::String App::getResourcePath(const lang::String& name)
{
	// The resource folder is taken relative to the bundle path the OS interface gives, and the
	// name relative to that folder.
	const io::PathName folder(m_os->getBundlePath(), m_resourcePath.m_path);
	const io::PathName file(name);
	return io::PathName(folder.m_path, file.m_path).m_path;
}

} // framework
