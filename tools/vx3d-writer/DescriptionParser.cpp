// Reads the writer's plain description text into its model.
#include "DescriptionParser.h"

#include "ByteWriter.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sstream>

namespace vx3d
{

namespace
{
// Glyph codes are stored as a single UTF-16 unit, so the U+ and decimal forms are both held to
// this limit.
const int HIGHEST_UTF16_UNIT = 0xffff;

struct Token
{
	std::string text;
	bool quoted = false;
};

class LineError : public std::runtime_error
{
public:
	explicit LineError(const std::string& message) : std::runtime_error(message) {}
};

// Splits on spaces, tabs and CRs, and a '#' outside quotes ends the line. Quoted tokens keep their
// spaces and take only the escapes \n, \t, \" and \\, and "" gives an empty token that is still
// marked quoted. An unquoted token stops at '#', so a#b yields "a".
std::vector<Token> tokenize(const std::string& line)
{
	std::vector<Token> tokens;
	size_t i = 0;
	while (i < line.size())
	{
		const char c = line[i];
		if (c == ' ' || c == '\t' || c == '\r')
		{
			++i;
			continue;
		}
		if (c == '#')
			break;
		Token token;
		if (c == '"')
		{
			token.quoted = true;
			++i;
			bool closed = false;
			while (i < line.size())
			{
				char d = line[i++];
				if (d == '"')
				{
					closed = true;
					break;
				}
				if (d == '\\')
				{
					// A backslash at the very end of the line leaves closed false, so it is
					// reported as an unterminated string.
					if (i >= line.size())
						break;
					d = line[i++];
					if (d == 'n')
						d = '\n';
					else if (d == 't')
						d = '\t';
					else if (d != '"' && d != '\\')
						throw LineError(std::string("unknown escape \\") + d);
				}
				token.text += d;
			}
			if (!closed)
				throw LineError("unterminated string");
		}
		else
		{
			while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '#')
				token.text += line[i++];
		}
		tokens.push_back(token);
	}
	return tokens;
}

// Accepts only a whole unquoted decimal token, so "12x" and a quoted "12" are both rejected; a
// quoted token therefore always counts as text.
int number(const Token& token)
{
	if (token.quoted || token.text.empty())
		throw LineError("expected a number, found \"" + token.text + "\"");
	errno = 0;
	char* end = nullptr;
	const long value = std::strtol(token.text.c_str(), &end, 10);
	if (*end != 0 || errno == ERANGE || value < INT_MIN || value > INT_MAX)
		throw LineError("expected a number, found \"" + token.text + "\"");
	return static_cast<int>(value);
}

/** A number that the file stores in a signed 16-bit field. */
int number16(const Token& token)
{
	const int value = number(token);
	if (value < SHRT_MIN || value > SHRT_MAX)
		throw LineError("the number " + token.text + " does not fit 16 bits");
	return value;
}

// The counts include the directive word itself, which is why the message subtracts one; for
// example, "sheet" with (2, 2) "takes 1 arguments". t[0] exists because line is only called with
// tokens.
void expectCount(const std::vector<Token>& t, size_t low, size_t high)
{
	if (t.size() < low || t.size() > high)
		throw LineError("\"" + t[0].text + "\" takes " + std::to_string(low - 1) +
			(high == low ? "" : " to " + std::to_string(high - 1)) + " arguments");
}

// Each section directive appends a new section, and each record directive adds to the last
// section, so a record belongs to the nearest section header above it.
class Parser
{
public:
	Description result;

	void line(const std::vector<Token>& t)
	{
		const std::string& word = t[0].text;
		if (word == "layout")
			layout(t);
		else if (word == "sheet")
		{
			expectCount(t, 2, 2);
			SheetDesc sheet;
			sheet.image = t[1].text;
			result.sections.push_back(sheet);
		}
		else if (word == "sprite")
			sprite(t);
		else if (word == "font")
			font(t);
		else if (word == "glyph")
			glyph(t);
		else if (word == "text")
		{
			expectCount(t, 1, 1);
			result.sections.push_back(TextDesc());
		}
		else if (word == "languages")
			languages(t);
		else if (word == "string")
			string(t);
		else if (word == "compo")
			compo(t);
		else if (word == "composite")
		{
			expectCount(t, 2, 2);
			CompositeRecord c;
			c.name = t[1].text;
			current<CompoDesc>("composite", "compo").composites.push_back(c);
		}
		else if (word == "part")
			part(t);
		else if (word == "extra")
			extra(t);
		else
			throw LineError("unknown directive \"" + word + "\"");
	}

private:
	// Only the last section is looked at, so a "sprite" that follows a "font" fails even when a
	// "sheet" came earlier.
	template <class T>
	T& current(const char* directive, const char* section)
	{
		T* s = result.sections.empty() ? nullptr : std::get_if<T>(&result.sections.back());
		if (!s)
			throw LineError(std::string("\"") + directive + "\" outside a \"" + section + "\" section");
		return *s;
	}

	void layout(const std::vector<Token>& t)
	{
		expectCount(t, 2, 2);
		// Without this directive oldLayout stays false, which is the chunked layout.
		if (!result.sections.empty())
			throw LineError("\"layout\" must come before the first section");
		if (t[1].text == "old")
			result.oldLayout = true;
		else if (t[1].text != "chunked")
			throw LineError("the layout is \"chunked\" or \"old\"");
	}

	void sprite(const std::vector<Token>& t)
	{
		// Six tokens are a sprite without a pivot, which leaves the pivot at 0,0; eight tokens
		// include the pivot.
		if (t.size() != 6 && t.size() != 8)
			throw LineError("\"sprite\" takes NAME X Y W H and an optional pivot PX PY");
		SpriteRecord s;
		s.name = t[1].text;
		s.x = number16(t[2]);
		s.y = number16(t[3]);
		s.width = number16(t[4]);
		s.height = number16(t[5]);
		if (t.size() == 8)
		{
			s.pivotX = number16(t[6]);
			s.pivotY = number16(t[7]);
		}
		current<SheetDesc>("sprite", "sheet").sprites.push_back(s);
	}

	void font(const std::vector<Token>& t)
	{
		// Takes the word, the image and then option pairs, so the count is always even; "font
		// f.png leading 4" has four tokens. When an option repeats, its last value wins.
		if (t.size() < 2 || t.size() % 2 != 0)
			throw LineError("\"font\" takes IMAGE and optional \"leading N\" and \"tracking N\"");
		FontDesc f;
		f.image = t[1].text;
		for (size_t i = 2; i < t.size(); i += 2)
		{
			if (t[i].text == "leading")
				f.leading = number16(t[i + 1]);
			else if (t[i].text == "tracking")
				f.tracking = number16(t[i + 1]);
			else
				throw LineError("unknown font option \"" + t[i].text + "\"");
		}
		result.sections.push_back(f);
	}

	void glyph(const std::vector<Token>& t)
	{
		expectCount(t, 7, 7);
		GlyphRecord g;
		// The code comes in one of three forms: a quoted character decoded from UTF-8, U+ followed
		// by hex (U+41 gives 65), or a decimal number. A bare "U+" falls through to number and
		// fails there.
		if (t[1].quoted)
			g.code = glyphCodeOf(t[1].text);
		else if (t[1].text.compare(0, 2, "U+") == 0 && t[1].text.size() > 2)
		{
			char* end = nullptr;
			const long value = std::strtol(t[1].text.c_str() + 2, &end, 16);
			if (*end != 0 || value < 0 || value > HIGHEST_UTF16_UNIT)
				throw LineError("bad code \"" + t[1].text + "\"");
			g.code = static_cast<int>(value);
		}
		else
			g.code = number(t[1]);
		// This check matters for the decimal form, which number does not bound.
		if (g.code < 0 || g.code > HIGHEST_UTF16_UNIT)
			throw LineError("a glyph code is one UTF-16 unit, 0 to 65535");
		g.x = number16(t[2]);
		g.y = number16(t[3]);
		g.width = number16(t[4]);
		g.height = number16(t[5]);
		g.baseline = number16(t[6]);
		current<FontDesc>("glyph", "font").glyphs.push_back(g);
	}

	void languages(const std::vector<Token>& t)
	{
		TextDesc& text = current<TextDesc>("languages", "text");
		if (!text.languages.empty() || !text.ids.empty())
			throw LineError("\"languages\" comes once, before the first \"string\"");
		for (size_t i = 1; i < t.size(); ++i)
			text.languages.push_back(t[i].text);
		// One row per language is created here, and string fills each row in step with ids.
		text.texts.assign(text.languages.size(), std::vector<std::string>());
	}

	void string(const std::vector<Token>& t)
	{
		TextDesc& text = current<TextDesc>("string", "text");
		// With two languages, "string id a b" has 2 + 2 = 4 tokens.
		if (t.size() != text.languages.size() + 2)
			throw LineError("\"string\" takes an id and one text per language (" +
				std::to_string(text.languages.size()) + ")");
		text.ids.push_back(t[1].text);
		for (size_t i = 2; i < t.size(); ++i)
			text.texts[i - 2].push_back(t[i].text);
	}

	void compo(const std::vector<Token>& t)
	{
		expectCount(t, 1, 2);
		CompoDesc c;
		if (t.size() == 2)
			c.version = number(t[1]);
		if (c.version != 1 && c.version != 2)
			throw LineError("composite sets have versions 1 and 2");
		result.sections.push_back(c);
	}

	CompositeRecord& currentComposite(const char* directive)
	{
		CompoDesc& set = current<CompoDesc>(directive, "compo");
		if (set.composites.empty())
			throw LineError(std::string("\"") + directive + "\" before the first \"composite\"");
		return set.composites.back();
	}

	void part(const std::vector<Token>& t)
	{
		expectCount(t, 4, 4);
		PartRecord p;
		p.sprite = t[1].text;
		p.x = number16(t[2]);
		p.y = number16(t[3]);
		currentComposite("part").parts.push_back(p);
	}

	void extra(const std::vector<Token>& t)
	{
		expectCount(t, 4, 4);
		// Extras are refused in version 1 because only version 2 writes them.
		if (current<CompoDesc>("extra", "compo").version != 2)
			throw LineError("\"extra\" needs \"compo 2\"");
		ExtraRecord e;
		e.text = t[1].text;
		e.a = number16(t[2]);
		e.b = number16(t[3]);
		currentComposite("extra").extras.push_back(e);
	}
};
} // namespace

// Decodes exactly one UTF-8 character of one to three bytes, so four-byte characters and longer
// strings throw. For example, é is c3 a9, which gives (3 << 6) | 0x29 = 233. The WriteError it
// throws is still caught by parseDescription and prefixed with the line.
int glyphCodeOf(const std::string& token)
{
	const unsigned char* s = reinterpret_cast<const unsigned char*>(token.data());
	const size_t n = token.size();
	int code = -1;
	if (n == 1 && s[0] < 0x80)
		code = s[0];
	else if (n == 2 && (s[0] & 0xe0) == 0xc0 && (s[1] & 0xc0) == 0x80)
		code = ((s[0] & 0x1f) << 6) | (s[1] & 0x3f);
	else if (n == 3 && (s[0] & 0xf0) == 0xe0 && (s[1] & 0xc0) == 0x80 && (s[2] & 0xc0) == 0x80)
		code = ((s[0] & 0x0f) << 12) | ((s[1] & 0x3f) << 6) | (s[2] & 0x3f);
	if (code < 0)
		throw WriteError("a glyph text must be one character of the Basic Multilingual Plane");
	return code;
}

Description parseDescription(const std::string& text, const std::string& sourceName)
{
	Parser parser;
	std::istringstream in(text);
	std::string line;
	int lineNumber = 0;
	// Lines are numbered from 1, and blank or comment-only lines give no tokens and are skipped.
	while (std::getline(in, line))
	{
		++lineNumber;
		try
		{
			const std::vector<Token> tokens = tokenize(line);
			if (!tokens.empty())
				parser.line(tokens);
		}
		catch (const std::runtime_error& e)
		{
			// LineError and WriteError both derive from runtime_error, so every message leaves
			// here in the form "source:line: message".
			throw WriteError(sourceName + ":" + std::to_string(lineNumber) + ": " + e.what());
		}
	}
	if (parser.result.sections.empty())
		throw WriteError(sourceName + ": the description has no section");
	return parser.result;
}

} // vx3d
