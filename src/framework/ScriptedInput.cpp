// Mouse input read from a small text file and played back at given frames (headless demo runs).
#include "framework/ScriptedInput.h"

#include "io/FileInputStream.h"
#include "lang/Exception.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

namespace framework
{

namespace
{
// The match is exact and case-sensitive. Any other word returns false, and parse reports that line
// as bad.
bool actionNamed(const std::string& name, ScriptedInput::Action& action)
{
	static const struct
	{
		const char* name;
		ScriptedInput::Action action;
	} ACTIONS[] = {{"down", ScriptedInput::DOWN}, {"move", ScriptedInput::MOVE}, {"up", ScriptedInput::UP}};
	for (const auto& entry : ACTIONS)
	{
		if (name == entry.name)
		{
			action = entry.action;
			return true;
		}
	}
	return false;
}

// Builds one SDL mouse event from a step. A motion event carries the left-button mask only while
// the button is held, so a scripted drag looks like a real one.
void pushMouse(const ScriptedInput::Step& step, bool buttonHeld)
{
	SDL_Event event;
	// Zeroing leaves the which field at 0. That is not SDL_TOUCH_MOUSEID, so ShellInput takes
	// these events as a real mouse.
	std::memset(&event, 0, sizeof(event));
	if (step.action == ScriptedInput::MOVE)
	{
		event.type = SDL_MOUSEMOTION;
		event.motion.x = step.x;
		event.motion.y = step.y;
		event.motion.state = buttonHeld ? SDL_BUTTON_LMASK : 0;
	}
	else
	{
		event.type = step.action == ScriptedInput::DOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
		event.button.button = SDL_BUTTON_LEFT;
		event.button.state = step.action == ScriptedInput::DOWN ? SDL_PRESSED : SDL_RELEASED;
		event.button.clicks = 1;
		event.button.x = step.x;
		event.button.y = step.y;
	}
	SDL_PushEvent(&event);
}
} // namespace

bool ScriptedInput::parse(const char* text, lang::String& error)
{
	std::vector<Step> steps;
	std::istringstream lines(text);
	std::string line;
	// The count includes blank lines and comment-only lines, so the error names the line as it
	// appears in the file.
	for (int number = 1; std::getline(lines, line); ++number)
	{
		const size_t comment = line.find('#');
		if (comment != std::string::npos)
			line.erase(comment);
		std::istringstream words(line);
		std::string first;
		if (!(words >> first))
			continue;
		Step step;
		std::string action, rest;
		size_t used = 0;
		long long frame = -1;
		try
		{
			// The whole first word must be a number. For "12x", used is 2, not 3, so the line is
			// rejected. A word that is not a number at all throws, which sets used to 0 and
			// rejects the line too.
			frame = std::stoll(first, &used);
		}
		catch (const std::exception&)
		{
			used = 0;
		}
		// A line must have exactly four words, and X and Y must read as integers. A fifth word
		// lands in rest and rejects the line.
		if (used != first.size() || frame < 0 || !(words >> action >> step.x >> step.y) || (words >> rest) ||
			!actionNamed(action, step.action))
		{
			error = lang::String("line ") + lang::String(std::to_string(number).c_str()) +
				": expected FRAME down|move|up X Y, not \"" + lang::String(line.c_str()) + "\"";
			return false;
		}
		step.frame = frame;
		steps.push_back(step);
	}
	// stable_sort keeps steps of the same frame in file order.
	std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.frame < b.frame; });
	// The old steps are replaced only after the whole text parses. A failed parse leaves the
	// earlier steps and the play position unchanged.
	m_steps.swap(steps);
	m_next = 0;
	m_held = false;
	return true;
}

bool ScriptedInput::load(const lang::String& path, lang::String& error)
{
	std::string text;
	try
	{
		io::FileInputStream in(path);
		char buffer[4096];
		for (int n; (n = in.read(buffer, sizeof(buffer))) > 0;)
			text.append(buffer, static_cast<size_t>(n));
	}
	catch (const lang::Exception& e)
	{
		error = path + ": " + e.getMessage().format();
		return false;
	}
	if (!parse(text.c_str(), error))
	{
		error = path + ": " + error;
		return false;
	}
	return true;
}

void ScriptedInput::pushDue(int64_t framesDrawn)
{
	// A step plays once its frame is at most framesDrawn, so frame 0 plays on the first call. If
	// the count jumps from 3 to 7, the steps for frames 4 to 7 all play in one call, in order.
	for (; m_next < m_steps.size() && m_steps[m_next].frame <= framesDrawn; ++m_next)
	{
		const Step& step = m_steps[m_next];
		// A move while the button is up is a hover; it reaches no touch, as with a real mouse.
		if (step.action != MOVE)
			m_held = step.action == DOWN;
		// For a move, the button state comes from the last down or up before it.
		pushMouse(step, m_held);
	}
}

} // framework
