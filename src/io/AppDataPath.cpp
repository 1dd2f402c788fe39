// The full path of a file in the player's data folder, and whether it stays inside that folder.
#include "io/AppDataPath.h"

#include "io/PathName.h"

#include <cstring>

namespace io
{

namespace
{
/** Whether a '/'-separated relative path never climbs above its starting folder through ".." steps. */
bool staysBelow(const char* rest)
{
	int depth = 0;
	while (*rest)
	{
		const char* end = strchr(rest, '/');
		const size_t length = end ? static_cast<size_t>(end - rest) : strlen(rest);
		if (length == 2 && rest[0] == '.' && rest[1] == '.')
		{
			if (--depth < 0)
				return false;
		}
		else if (!(length == 0 || (length == 1 && rest[0] == '.')))
		{
			++depth;
		}
		rest += length;
		if (*rest == '/')
			++rest;
	}
	return true;
}
} // namespace

bool resolveAppDataPath(const lang::String& folder, const lang::String& name, lang::String* path)
{
	const PathName full(folder, name);
	*path = full.m_path;

	// The folder as the join writes it (cleaned, with its trailing '/'), so the comparison is like for like.
	const PathName root(folder, lang::String());
	const size_t rootLength = strlen(root.m_path);
	if (rootLength == 0)
		return full.m_path[0] != '/' && staysBelow(full.m_path);
	return strncmp(full.m_path, root.m_path, rootLength) == 0 && staysBelow(full.m_path + rootLength);
}

} // io
