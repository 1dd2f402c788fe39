// Parsing property text into sorted entries and answering typed queries by key.
#include "io/PropertyParser.h"

#include "io/IOException.h"
#include "lang/Double.h"
#include "lang/Format.h"
#include "lang/isAsciiSpace.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace io
{

namespace
{

// These are compared whole, after getBoolean has lower-cased the value.
const char* const TRUE_WORDS[] = {"enabled", "true", "1", "yes"};
const char* const FALSE_WORDS[] = {"disabled", "false", "0", "no"};
const int BOOLEAN_WORDS = 4;

char toLowerAscii(char c)
{
	return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void skipSpace(const char* text, int length, int& pos, int& line)
{
	// Line feeds are counted so that a parse error can name its line.
	while (pos < length && lang::isAsciiSpace(text[pos]))
	{
		if (text[pos] == '\n')
			++line;
		++pos;
	}
}

/** Byte-wise unsigned order; on an equal common part the shorter key comes first. */
int compareKey(const lang::String& stored, const char* key, int keyLength)
{
	const int storedLength = stored.length();
	const int common = storedLength < keyLength ? storedLength : keyLength;
	const int diff = memcmp(stored.c_str(), key, static_cast<size_t>(common));
	if (diff != 0)
		return diff;
	// Example: "ab" against "abc" has 2 equal bytes in common, so the result is 2 - 3 < 0 and the
	// shorter key sorts first.
	return storedLength - keyLength;
}

bool isOneOf(const char* value, const char* const* words)
{
	for (int i = 0; i < BOOLEAN_WORDS; ++i)
	{
		if (strcmp(value, words[i]) == 0)
			return true;
	}
	return false;
}

/** Truncation toward zero, saturated at the int range (infinities included). */
int toIntSaturated(double value)
{
	// Saturating keeps the cast defined; getInt then rejects 1e10, because INT_MAX differs from
	// it.
	if (value >= static_cast<double>(INT_MAX))
		return INT_MAX;
	if (value <= static_cast<double>(INT_MIN))
		return INT_MIN;
	return static_cast<int>(value);
}

} // namespace

PropertyParser::PropertyParser(const lang::String& text, const lang::String& name) :
	m_length(0),
	m_name(name)
{
	// removeComments must run first: parse reads m_text, which only removeComments fills.
	removeComments(text);
	parse();
}

PropertyParser::~PropertyParser()
{
}

/** Copies text up to its first NUL into m_text, leaving out every "--" up to its line feed. */
void PropertyParser::removeComments(const lang::String& text)
{
	const char* src = text.c_str();
	const int srcLength = static_cast<int>(strlen(src));
	m_buffer.resize(srcLength + 1);
	char* dst = &m_buffer[0];
	int copied = 0;
	for (int i = 0; i < srcLength; ++i)
	{
		// Example: "a = 1 -- note\nb=2" becomes "a = 1 \nb=2"; a "--" inside a value cuts the
		// value there too.
		if (src[i] == '-' && src[i + 1] == '-')
		{
			// the line feed itself is kept: it still ends the entry and counts as a line
			while (i + 1 < srcLength && src[i + 1] != '\n')
				++i;
			continue;
		}
		dst[copied++] = src[i];
	}
	dst[copied] = 0;
	m_text.assign(dst, copied);
	m_length = copied;
}

void PropertyParser::parse()
{
	const char* text = m_text.c_str();
	// The text pointer comes from m_text, so reusing m_buffer as scratch for each key and value
	// leaves it valid.
	m_buffer.resize(0);
	m_entries.resize(0);
	int pos = 0;
	int line = 1;
	for (;;)
	{
		skipSpace(text, m_length, pos, line);
		if (pos >= m_length || text[pos] == 0)
			break;

		m_buffer.resize(0);
		while (pos < m_length && text[pos] != 0 && !lang::isAsciiSpace(text[pos]) && text[pos] != '=')
			m_buffer.add(toLowerAscii(text[pos++]));
		const int keyLength = m_buffer.size();
		// The NUL lets the key in m_buffer be quoted directly by the error message below.
		m_buffer.add(0);

		skipSpace(text, m_length, pos, line);
		// Example: "key value" fails here, because after the key and its white space the next byte
		// is 'v', not '='.
		if (pos >= m_length || text[pos] != '=')
		{
			throw IOException(lang::Format("Missing \"{0}=<value>\" on line {1} of property set \"{2}\":\n{3}",
				&m_buffer[0], static_cast<double>(line), m_name, m_text));
		}
		++pos;
		skipSpace(text, m_length, pos, line);

		const int valueStart = m_buffer.size();
		// Example: "a=1;b=2" gives two entries, since ';' ends a value just as a line feed does.
		while (pos < m_length && text[pos] != 0 && text[pos] != '\n' && text[pos] != ';')
			m_buffer.add(text[pos++]);
		int valueEnd = m_buffer.size();
		while (valueEnd > valueStart && lang::isAsciiSpace(m_buffer[valueEnd - 1]))
			--valueEnd;
		if (pos < m_length && text[pos] == ';')
			++pos;

		Entry entry;
		entry.key.assign(&m_buffer[0], keyLength);
		// The entry copies its texts, so clearing m_buffer on the next pass cannot touch them.
		entry.value.assign(&m_buffer[valueStart], valueEnd - valueStart);
		m_entries.add(entry);
	}

	Entry* first = m_entries.m_a;
	// Sorted by key so that lookup can use a binary search.
	std::sort(first, first + m_entries.size(),
		[](const Entry& a, const Entry& b) { return a.key < b.key; });
}

/** Binary search for key; when found, its value (NUL-terminated) replaces the buffer's content. */
bool PropertyParser::lookup(const char* key)
{
	const int count = m_entries.size();
	if (count == 0)
		return false;

	const int keyLength = static_cast<int>(strlen(key));
	int low = 0;
	int high = count;
	while (low < high)
	{
		// A lower-bound search: low ends at the first key not less than the one asked for.
		const int mid = low + (high - low) / 2;
		if (compareKey(m_entries[mid].key, key, keyLength) < 0)
			low = mid + 1;
		else
			high = mid;
	}
	if (low == count || compareKey(m_entries[low].key, key, keyLength) != 0)
		return false;

	const lang::String& value = m_entries[low].value;
	const int valueLength = value.length();
	// This replaces the buffer's content, which ends the life of any text getString handed out
	// earlier.
	m_buffer.resize(valueLength + 1);
	memcpy(&m_buffer[0], value.c_str(), static_cast<size_t>(valueLength) + 1);
	return true;
}

bool PropertyParser::hasKey(const char* key)
{
	return lookup(key);
}

const char* PropertyParser::getString(const char* key)
{
	return lookup(key) ? &m_buffer[0] : nullptr;
}

bool PropertyParser::getBoolean(const char* key)
{
	if (!lookup(key))
		throw IOException(lang::Format("Failed to parse boolean, no key {0} in \"{1}\"", key, m_name));

	char* value = &m_buffer[0];
	// Only the buffer copy is lower-cased; the stored value keeps its case.
	for (char* c = value; *c; ++c)
		*c = toLowerAscii(*c);
	if (isOneOf(value, TRUE_WORDS))
		return true;
	if (isOneOf(value, FALSE_WORDS))
		return false;
	throw IOException(lang::Format("Failed to parse boolean {0} from \"{1}\"", key, m_name));
}

double PropertyParser::lookupNumber(const char* key, const char* rejectedPattern)
{
	if (!lookup(key))
		throw IOException(lang::Format("Failed to parse number, no key {0} in \"{1}\"", key, m_name));

	// text after the number is not looked at: "5 px" reads as 5
	int error = 0;
	const double value = lang::Double::tryParse(&m_buffer[0], nullptr, &error);
	if (error != 0)
		throw IOException(lang::Format(rejectedPattern, key, m_name));
	return value;
}

int PropertyParser::getInt(const char* key)
{
	const double value = lookupNumber(key, "Failed to parse integer {0} from \"{1}\"");
	const int result = toIntSaturated(value);
	// Example: 3.5 truncates to 3, and 3 differs from 3.5, so a fractional value is rejected.
	if (static_cast<double>(result) != value)
		throw IOException(lang::Format("Failed to parse integer {0} from \"{1}\" (number is not integer)", key, m_name));
	return result;
}

float PropertyParser::getFloat(const char* key)
{
	return static_cast<float>(lookupNumber(key, "Failed to parse number {0} from \"{1}\""));
}

} // io
