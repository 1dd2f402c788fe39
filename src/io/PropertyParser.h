// Property text ('key = value' entries with "--" comments) parsed once and queried by key.
#pragma once

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/String.h"

namespace io
{

/**
 * Parses property text at construction: entries 'key = value' ended by a line
 * feed or ';', "--" comments to the end of the line, keys lower-cased, values
 * with their case and without trailing white space. Queries look keys up
 * exactly as given (so callers ask in lower case). Every lookup copies the
 * value into one reused buffer, so a text from getString lasts until the next
 * lookup, and a parser serves one thread. Failures throw io::IOException.
 */
class PropertyParser : public lang::Object
{
public:
	struct Entry
	{
		lang::String key;
		lang::String value;
	};

	/** Parses text; name stands for the property set in every message. */
	PropertyParser(const lang::String& text, const lang::String& name);
	~PropertyParser() override;

	/** Whether an entry has exactly this key. */
	bool hasKey(const char* key);
	/** The value, valid until the next lookup, or null when no entry has the key. */
	const char* getString(const char* key);
	/** "enabled", "true", "1", "yes" or "disabled", "false", "0", "no", in any case. */
	bool getBoolean(const char* key);
	/** A number without a fractional part inside the int range. */
	int getInt(const char* key);
	float getFloat(const char* key);

private:
	lang::String m_text;
	int m_length;
	lang::String m_name;
	lang::Array<char> m_buffer;
	lang::Array<Entry> m_entries;

	void removeComments(const lang::String& text);
	void parse();
	bool lookup(const char* key);
	double lookupNumber(const char* key, const char* rejectedPattern);
};

} // io
