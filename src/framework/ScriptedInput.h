// Mouse input read from a small text file and played back at given frames (headless demo runs).
#pragma once

#include "lang/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace framework
{

/**
 * A recorded mouse: each step presses, moves or releases the left button at
 * a window position once a number of frames has been drawn. The steps become
 * ordinary SDL mouse events, so they reach the game as touches exactly as a
 * real mouse does.
 *
 * The file holds one step a line; blank lines and text after '#' are ignored:
 *
 *     FRAME ACTION X Y
 *
 * FRAME is how many frames have been drawn when the step happens (0: before
 * the first frame); ACTION is "down", "move" or "up"; X and Y are window
 * pixels from the top-left corner. Steps play in the order of their frames,
 * steps of one frame in the order of the file. Frames only count while the
 * game runs, so time the game spends paused (a movie) moves nothing.
 */
class ScriptedInput
{
public:
	enum Action
	{
		DOWN,
		MOVE,
		UP
	};

	struct Step
	{
		int64_t frame;
		Action action;
		int x;
		int y;
	};

	/** Reads steps from text; false with the line at fault in error. */
	bool parse(const char* text, lang::String& error);

	/** Reads steps from a file; false with the file's name and the reason in error. */
	bool load(const lang::String& path, lang::String& error);

	/** Pushes as SDL events, once each, the steps due when framesDrawn frames have been drawn. */
	void pushDue(int64_t framesDrawn);

	const std::vector<Step>& steps() const { return m_steps; }
	/** Whether every step has been pushed. */
	bool finished() const { return m_next >= m_steps.size(); }

private:
	std::vector<Step> m_steps;
	size_t m_next = 0;
	/** The left button is down after the steps pushed so far. */
	bool m_held = false;
};

} // framework
