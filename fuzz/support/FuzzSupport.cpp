// Scratch file for fuzz targets whose reader only opens files by name.
#include "support/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace fuzz
{

namespace
{

class ScratchFile
{
public:
	// Uses TMPDIR when it is set and not empty, else /tmp. mkstemp creates the file under a unique
	// name, and only that name is kept.
	ScratchFile()
	{
		const char* dir = getenv("TMPDIR");
		char pattern[512];
		snprintf(pattern, sizeof(pattern), "%s/engine-fuzz-XXXXXX", dir && *dir ? dir : "/tmp");
		const int fd = mkstemp(pattern);
		if (fd < 0)
		{
			perror("fuzz scratch file");
			abort();
		}
		close(fd);
		m_path = pattern;
	}

	~ScratchFile() { unlink(m_path.c_str()); }

	const lang::String& path() const { return m_path; }

private:
	lang::String m_path;
};

} // namespace

const lang::String& writeScratchFile(const uint8_t* data, size_t size)
{
	// The scratch file is made on the first call and removed by its destructor at exit. Each call
	// truncates and rewrites it, and aborts on any failure, so the reader never sees bytes other
	// than the input.
	static ScratchFile scratch;
	FILE* file = fopen(scratch.path().c_str(), "wb");
	if (!file || (size > 0 && fwrite(data, 1, size, file) != size) || fclose(file) != 0)
	{
		perror("fuzz scratch file");
		abort();
	}
	return scratch.path();
}

} // fuzz
