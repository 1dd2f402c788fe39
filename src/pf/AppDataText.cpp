// Small text files of the platform services in the documents folder: bounded reads, atomic replacement.
#include "pf/AppDataText.h"

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "lang/Debug.h"
#include "lang/Throwable.h"

#include <algorithm>

namespace pf
{

namespace
{
/** Reads up to limit bytes from the stream's position into *text. */
void readUpTo(io::InputStream& in, int limit, std::string* text)
{
	text->clear();
	char chunk[4096];
	while (static_cast<int>(text->size()) < limit)
	{
		const int want = std::min(static_cast<int>(sizeof(chunk)), limit - static_cast<int>(text->size()));
		const int got = in.read(chunk, want);
		if (got <= 0)
			break;
		text->append(chunk, got);
	}
}
} // namespace

AppDataRead readAppDataText(const char* name, int maxBytes, std::string* text)
{
	try
	{
		io::AppDataInputStream in(name);
		if (in.available() > maxBytes)
		{
			lang::printDebug("%s is larger than %d bytes; not read\n", name, maxBytes);
			return AppDataRead::TOO_LARGE;
		}
		// One byte more than allowed tells a file that grew after the size was asked.
		readUpTo(in, maxBytes + 1, text);
		if (static_cast<int>(text->size()) > maxBytes)
		{
			text->clear();
			return AppDataRead::TOO_LARGE;
		}
		return AppDataRead::READ;
	}
	catch (const lang::Throwable&)
	{
		text->clear();
		return AppDataRead::MISSING;
	}
}

AppDataRead readAppDataTail(const char* name, int maxBytes, std::string* text)
{
	try
	{
		io::AppDataInputStream in(name);
		const int size = in.available();
		const bool cut = size > maxBytes;
		if (cut && !in.seek(size - maxBytes, io::InputStream::SEEK_FROM_BEGIN))
			return AppDataRead::MISSING;
		readUpTo(in, maxBytes, text);
		if (cut)
		{
			const size_t lineEnd = text->find('\n');
			text->erase(0, lineEnd == std::string::npos ? text->size() : lineEnd + 1);
		}
		return AppDataRead::READ;
	}
	catch (const lang::Throwable&)
	{
		text->clear();
		return AppDataRead::MISSING;
	}
}

bool writeAppDataText(const char* name, const std::string& text)
{
	try
	{
		io::AppDataOutputStream out(name);
		out.write(text.data(), static_cast<int>(text.size()));
		out.close();
		return true;
	}
	catch (const lang::Throwable&)
	{
		lang::printDebug("Writing %s failed\n", name);
		return false;
	}
}

} // pf
