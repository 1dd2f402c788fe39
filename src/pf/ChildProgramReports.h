// Where the game's programs write their sanitizer reports, for the soak to judge them as it judges the game's.
#pragma once

namespace pf
{

/**
 * The environment variable naming the folder where the sanitizer build of each of the game's programs
 * writes its reports (pf/ChildProgram.h); the game passes it on to them with the rest of its
 * environment. Each process writes the address sanitizer's reports (its leaks' among them) to
 * PROGRAM.PID in it, the undefined-behaviour checker's to PROGRAM.undefined.PID, and only when it has
 * something to report.
 */
constexpr char PROGRAM_REPORTS_VARIABLE[] = "ENGINE_PROGRAM_REPORTS";

/** What the undefined-behaviour checker's file adds to the program's name, before the pid. */
constexpr char UNDEFINED_BEHAVIOUR_REPORTS[] = ".undefined";

} // pf
