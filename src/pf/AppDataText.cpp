// Small text files of the platform services in the documents folder: bounded reads, atomic replacement, records.
#include "pf/AppDataText.h"

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "io/DataCorruptedException.h"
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

/** Runs read; a file that cannot be opened or read counts as missing. */
template <class Read> AppDataRead readOrMissing(std::string* text, Read read)
{
	try
	{
		return read();
	}
	catch (const io::DataCorruptedException& e)
	{
		// A folder or FIFO in the file's place: named on the console, then treated as no file.
		e.print();
	}
	catch (const lang::Throwable&)
	{
	}
	text->clear();
	return AppDataRead::MISSING;
}
} // namespace

AppDataRead readAppDataText(const char* name, int maxBytes, std::string* text)
{
	return readOrMissing(text, [&] {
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
	});
}

AppDataRead readAppDataTail(const char* name, int maxBytes, std::string* text)
{
	return readOrMissing(text, [&] {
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
	});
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

void appendEscapedField(std::string* out, const lang::String& field)
{
	for (int i = 0; i < field.length(); ++i)
	{
		const char c = field.charAt(i);
		switch (c)
		{
		case '\\': *out += "\\\\"; break;
		case '\t': *out += "\\t"; break;
		case '\n': *out += "\\n"; break;
		case '\r': *out += "\\r"; break;
		default: *out += c; break;
		}
	}
}

bool unescapeField(const std::string& field, lang::String* out)
{
	std::string text;
	for (size_t i = 0; i < field.size(); ++i)
	{
		if (field[i] != '\\')
		{
			text += field[i];
			continue;
		}
		if (++i == field.size())
			return false;
		switch (field[i])
		{
		case '\\': text += '\\'; break;
		case 't': text += '\t'; break;
		case 'n': text += '\n'; break;
		case 'r': text += '\r'; break;
		default: return false;
		}
	}
	*out = lang::String(text.data(), static_cast<int>(text.size()));
	return true;
}

std::vector<std::string> splitTabFields(const std::string& line)
{
	std::vector<std::string> fields;
	size_t start = 0;
	for (;;)
	{
		const size_t tab = line.find('\t', start);
		fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
		if (tab == std::string::npos)
			return fields;
		start = tab + 1;
	}
}

} // pf
