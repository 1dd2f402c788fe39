// The ends of the game's programs that the game's output tells of and nobody gave them: each a fault.
#pragma once

#include <string>
#include <vector>

namespace soak
{

/** A process of one of the game's programs that ended by itself, with a failure status or a signal. */
struct ProgramEnd
{
	/** The program ("webview-host", "alertbox-dialog"). */
	std::string program;
	/** How its process ended, in the game's words ("exited with status 1", "was ended by signal 11 (...)"). */
	std::string how;
};

/**
 * The ends the game's output (text) tells of in the lines it prints for a page or a message box whose
 * process ended without saying why: with a status other than 0, or by a signal. The game prints them
 * only for ends it did not make (it kills a page or a box it lets go, and says nothing of it), and the
 * soak kills the programs only with the game, which then prints nothing more; the ends the soak makes a
 * program choose (its window destroyed, its connection killed) come with their reason in other words.
 */
std::vector<ProgramEnd> unexplainedProgramEnds(const std::string& text);

} // soak
