// The demo's keys: made once per user in a file of the user's own, copied into every build folder that packs with them.
#pragma once

#include "Packer.h"

#include <string>

namespace datamaker
{

/** The environment variable that names the per-user keys file in place of the usual one. */
extern const char* const USER_KEYS_VARIABLE;

/**
 * The per-user keys file: $ENGINE_DEMO_KEYS, else $XDG_CONFIG_HOME/blockglider/demo-keys.conf, else
 * $HOME/.config/blockglider/demo-keys.conf (the home folder of the user's account when HOME is unset).
 * Throws std::runtime_error when none of them can be had.
 */
std::string userKeysPath();

/**
 * Installs the user's keys as the build folder's keys file: every build and checkout of the same user
 * packs and saves with the same keys, so a player's progress survives a rebuild. The first call makes
 * the user's file, mode 0600, linked into place complete so that two builds at once agree on one set:
 * with the keys keysFile already holds when it holds them all (a build folder's own keys from before,
 * which the player's saves were made with), else at random. A keys file that holds other keys than the
 * user's is replaced, and said so; one that holds the same is left as it is, so that the data set that
 * depends on it is not made again.
 */
void installKeys(const std::string& keysFile);

/** The content key of a keys file, which packs the scripts and levels; throws when it has none. */
Bytes contentKey(const std::string& keysFile);

} // datamaker
