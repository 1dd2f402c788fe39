// Reads the writer's plain description text into its model, with line-numbered errors.
#pragma once

#include "Description.h"

#include <string>

namespace vx3d
{

/**
 * The description is line based; '#' starts a comment outside quotes; a token
 * is a bare word or a double-quoted string with the escapes \" \\ \n \t.
 *
 *   layout old                          the older layout without magic (one section)
 *   sheet IMAGE                         starts a "SPRT" chunk
 *   sprite NAME X Y W H [PX PY]         a sprite; the pivot defaults to (0, 0)
 *   font IMAGE [leading N] [tracking N] starts a "FONT" chunk
 *   glyph CODE X Y W H BASELINE         CODE: a number, U+XXXX, or a quoted one-character text
 *   text                                starts a "TEXT" chunk
 *   languages ID...                     the language ids, in order
 *   string ID TEXT...                   one text per language, in language order
 *   compo [VERSION]                     starts a "COMP" chunk (version 1 or 2)
 *   composite NAME                      a composite sprite of the current set
 *   part SPRITE X Y                     a part of the current composite
 *   extra TEXT A B                      a version-2 extra record of the current composite
 *
 * Throws WriteError "NAME:LINE: problem".
 */
Description parseDescription(const std::string& text, const std::string& sourceName);

/** The UTF-16 unit of a one-character UTF-8 text; throws for anything else. */
int glyphCodeOf(const std::string& token);

} // vx3d
