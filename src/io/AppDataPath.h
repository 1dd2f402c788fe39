// The full path of a file in the player's data folder, and whether it stays inside that folder.
#pragma once

#include "lang/String.h"

namespace io
{

/**
 * Joins name to folder through io::PathName (whose clean-up removes './' and
 * 'dir/../' steps, and which throws io::IOException for texts too long for
 * it), stores the full path text in *path and returns whether that cleaned
 * path stays inside folder. Names reach the application-data streams from
 * level keys a server sends, so "../x", or a clean-up that eats into the
 * folder, must not reach a file outside it. With an empty folder the
 * current directory is the folder, so an absolute path leaves it too.
 */
bool resolveAppDataPath(const lang::String& folder, const lang::String& name, lang::String* path);

} // io
