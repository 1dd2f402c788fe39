// Decrypting and unpacking packaged Lua files.
#include "gameapp/PackagedFile.h"

#include "gameapp/DataCipher.h"
#include "io/ByteArrayInputStream.h"
#include "io/FileBundle.h"
#include "io/FileInputStream.h"
#include "io/InputStream.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFileInputStream.h"
#include "io/rethrowWithContext.h"
#include "lang/Exception.h"
#include "lang/Format.h"
#include "lang/OutOfMemoryException.h"
#include "lang/Ptr.h"
#include "lang/throwError.h"

const char* const WRONG_KEY_CAUSE = "wrong content key or damaged file";

lang::Array<char> readAvailable(io::InputStream* in)
{
	const int n = in->available();
	lang::Array<char> bytes;
	bytes.resize(n > 0 ? n : 0);
	int got = 0;
	while (got < bytes.size())
	{
		const int read = in->read(bytes.m_a + got, bytes.size() - got);
		if (read <= 0)
			lang::throwError(lang::Exception(lang::Format("Read {0} of {1} bytes of {2}", got, n, in->toString())));
		got += read;
	}
	return bytes;
}

lang::Array<char> unpackPackagedFile(const lang::Array<char>& key, const lang::Array<char>& fileBytes)
{
	// A wrong key and damaged bytes cannot be told apart: both mostly fail the cipher's padding check, and
	// when a wrong key's noise passes it (about one time in 256) it fails as an archive, as a damaged
	// archive under the right key does. So every failure gives the one cause that is true of all of them.
	lang::Array<char> archiveBytes;
	if (!decryptData(key, fileBytes, archiveBytes))
		lang::throwError(lang::Exception(lang::Format(WRONG_KEY_CAUSE)));
	try
	{
		io::ByteArrayInputStream archiveStream(archiveBytes.m_a, archiveBytes.size());
		io::ZipFileInputStream archive(&archiveStream, false);
		const lang::Ptr<io::ZipEntryInputStream> entry(archive.openEntry(0));
		return readAvailable(entry.ptr());
	}
	catch (const lang::OutOfMemoryException&)
	{
		throw;
	}
	catch (const lang::Exception&)
	{
		lang::throwError(lang::Exception(lang::Format(WRONG_KEY_CAUSE)));
	}
}

lang::Array<char> readPackagedFile(
	const lang::Array<char>& key, const lang::String& path, const lang::String& shownName)
{
	try
	{
		io::FileInputStream in(path);
		return unpackPackagedFile(key, readAvailable(&in));
	}
	catch (const lang::Exception&)
	{
		io::rethrowWithContext(lang::String("Cannot read ") + shownName + io::packedFilePlace(path));
	}
}
