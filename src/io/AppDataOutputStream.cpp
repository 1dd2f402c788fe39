// Output stream that safely replaces a file in the player's data folder.
#include "io/AppDataOutputStream.h"

#include "io/AppDataPath.h"
#include "io/ErrorText.h"
#include "io/IOException.h"

#include <cerrno>

namespace io
{

namespace
{
/** The full path of name in folder; throws the stream's open failure with EACCES when it leaves the folder. */
lang::String pathInFolder(const lang::String& folder, const lang::String& name)
{
	lang::String path;
	if (!resolveAppDataPath(folder, name, &path))
		throw IOException(openFailure(path, EACCES));
	return path;
}
} // namespace

lang::String AppDataOutputStream::m_appDataPath;

void AppDataOutputStream::setAppDataPath(const lang::String& folder)
{
	m_appDataPath = folder;
}

AppDataOutputStream::AppDataOutputStream(const lang::String& name) :
	ReplacingOutputStream(pathInFolder(m_appDataPath, name))
{
}

} // io
