// Joining, cleaning and splitting file paths inside a fixed buffer.
#include "io/PathName.h"

#include "io/IOException.h"
#include "lang/Format.h"

#include <cstring>

namespace io
{

namespace
{

// Both separators count because this runs on the raw texts, before build turns every backslash
// into '/'.
bool isSeparator(char c)
{
	return c == '/' || c == '\\';
}

int textLength(const char* text)
{
	return static_cast<int>(strlen(text));
}

/** Removes the bytes from..to (inclusive) and fills the freed tail with NUL. */
void eraseRange(char* text, int& length, int from, int to)
{
	// Example: "a/./b" with length 5, erasing 2..3, moves the 2 bytes "b" and NUL to index 2,
	// leaving "a/b" with length 3; the memset then clears the stale tail so the buffer holds
	// nothing after the terminator.
	const int count = to - from + 1;
	memmove(text + from, text + to + 1, static_cast<size_t>(length - to)); // the terminator moves too
	length -= count;
	memset(text + length + 1, 0, static_cast<size_t>(count));
}

} // namespace

PathName::PathName()
{
	m_alloc = 0;
	m_path = m_buf;
	// allocate zeroes its byte, so all five pointers share one empty text.
	m_path = m_drv = m_dir = m_basename = m_suffix = allocate(1);
}

PathName::PathName(const lang::String& path)
{
	const char* text = path.c_str();
	// The parent-and-child constructor also keeps each part to its own limit, and allocate throws
	// if the pieces still outgrow the buffer.
	if (textLength(text) > MAX_TEXT_LENGTH)
		throw IOException(lang::Format("Too long path name: \"{0}\"", path));
	build(text, nullptr);
}

PathName::PathName(const lang::String& parent, const lang::String& child)
{
	const char* base = parent.c_str();
	const char* leaf = child.c_str();
	const int baseLength = textLength(base);
	if (baseLength > MAX_TEXT_LENGTH || baseLength + textLength(leaf) > MAX_JOINED_LENGTH)
		throw IOException(lang::Format("Too long path name: \"{0}\" and \"{1}\"", parent, child));
	build(base, leaf);
}

PathName::PathName(const PathName& other)
{
	copyFrom(other);
}

PathName& PathName::operator=(const PathName& other)
{
	if (this != &other)
		copyFrom(other);
	return *this;
}

void PathName::copyFrom(const PathName& other)
{
	// Only the used bytes are copied; each pointer is rebased by its offset within other's buffer,
	// since a plain member copy would leave it pointing into other.
	memcpy(m_buf, other.m_buf, static_cast<size_t>(other.m_alloc));
	m_alloc = other.m_alloc;
	m_path = m_buf + (other.m_path - other.m_buf);
	m_drv = m_buf + (other.m_drv - other.m_buf);
	m_dir = m_buf + (other.m_dir - other.m_buf);
	m_basename = m_buf + (other.m_basename - other.m_buf);
	m_suffix = m_buf + (other.m_suffix - other.m_buf);
}

PathName PathName::parent() const
{
	// m_path lies inside a buffer of BUFFER_SIZE bytes, so it always fits here
	char text[BUFFER_SIZE];
	int length = textLength(m_path);
	memcpy(text, m_path, static_cast<size_t>(length) + 1);
	// Example: "a/b/c/" drops its trailing '/' and is cut to "a/b"; "file" and "/x" both give the
	// empty path, since nothing is left before the cut.
	if (length > 0 && text[length - 1] == '/')
		text[--length] = 0;
	char* slash = strrchr(text, '/');
	if (slash)
		*slash = 0;
	else
		text[0] = 0;

	PathName result;
	// Rebuilt through build, so the result is cleaned and split again.
	result.build(text, nullptr);
	return result;
}

lang::String PathName::getFileName() const
{
	// Example: "dir/name.txt" gives "name" followed by ".txt".
	lang::String name(m_basename);
	name.append(m_suffix, textLength(m_suffix));
	return name;
}

void PathName::build(const char* base, const char* child)
{
	const int baseLength = textLength(base);
	// With a non-empty base, "a/" and "/b" join as "a/b"; with an empty base the child's leading
	// '/' stays, so the path remains absolute.
	if (child && baseLength > 0 && isSeparator(child[0]))
		++child;

	m_alloc = 0;
	m_path = m_buf; // named by the overflow message; the first byte never overflows
	// This first zeroed byte is the empty text for every piece that carve does not fill.
	m_path = m_drv = m_dir = m_basename = m_suffix = allocate(1);

	if (child)
	{
		const int childLength = textLength(child);
		// One byte for a '/' that may go between the parts, one for the terminator that allocate's
		// zeroing supplies.
		char* path = allocate(baseLength + childLength + 2);
		memcpy(path, base, static_cast<size_t>(baseLength));
		int length = baseLength;
		if (baseLength > 0 && !isSeparator(base[baseLength - 1]))
			path[length++] = '/';
		memcpy(path + length, child, static_cast<size_t>(childLength));
		m_path = path;
	}
	else
	{
		char* path = allocate(baseLength + 2);
		memcpy(path, base, static_cast<size_t>(baseLength));
		m_path = path;
	}

	// Backslashes become '/' only after joining, so cleanUp and carve deal with '/' alone.
	for (char* c = m_path; *c; ++c)
	{
		if (*c == '\\')
			*c = '/';
	}

	cleanUp();
	carve();
}

char* PathName::allocate(int bytes)
{
	// A bump allocator that never frees: every piece gets fresh zeroed bytes, so each copy is
	// terminated without further writes.
	if (m_alloc + bytes > BUFFER_SIZE)
	{
		throw IOException(lang::Format("Path name buffer overflow, {0} bytes. Initial path name was \"{1}\".",
			static_cast<double>(m_alloc + bytes), m_path));
	}
	char* block = m_buf + m_alloc;
	memset(block, 0, static_cast<size_t>(bytes));
	m_alloc += bytes;
	return block;
}

char* PathName::allocateCopy(const char* text, int length)
{
	char* copy = allocate(length + 1);
	memcpy(copy, text, static_cast<size_t>(length));
	return copy;
}

/**
 * Removes './' and 'step/../' in place. The rules are textual, not per path
 * component, and a '..' at the very start ends the clean-up: the bundle keys
 * are made by these exact rules, so they must not change.
 */
void PathName::cleanUp()
{
	char* p = m_path;
	int length = textLength(p);
	int i = 0;
	// Stops on the last character, since every rule below needs a second one.
	while (i < length && p[i + 1] != 0)
	{
		if (p[i] == '.' && p[i + 1] == '.')
		{
			// A final ".." has nothing after it and is left in place: "a/.." stays as it is.
			if (p[i + 2] == 0)
			{
				++i;
				continue;
			}
			if (i == 0)
				return;
			// pass the first '/' met going back, stop at the second
			int j = i - 1;
			int slashes = 0;
			for (; j >= 0; --j)
			{
				if (p[j] == '/' && ++slashes == 2)
					break;
			}
			// Example: "a/b/../c" finds ".." at 4 and the second '/' going back at 1, then erases
			// 2..6 ("b/../") to give "a/c"; with no second '/', j is -1 and everything up to the
			// '/' after ".." goes.
			eraseRange(p, length, j + 1, i + 2);
			i = j + 1;
		}
		else if (p[i] == '.' && p[i + 1] == '/')
		{
			int j = i - 1;
			while (j >= 0 && p[j] != '/')
				--j;
			// Example: "a/./b" has its "./" at 2..3 erased, giving "a/b"; scanning resumes where
			// the erased step began.
			eraseRange(p, length, j + 1, i + 1);
			i = j + 1;
		}
		else
		{
			++i;
		}
	}
}

void PathName::carve()
{
	// Example: "C:/dir/sub/name.tar.gz" splits into "C:", "/dir/sub/", "name.tar" and ".gz".
	const char* rest = m_path;
	const char* colon = strchr(m_path, ':');
	if (colon)
	{
		m_drv = allocateCopy(m_path, static_cast<int>(colon - m_path) + 1);
		rest = colon + 1;
	}
	const char* slash = strrchr(rest, '/');
	if (slash)
	{
		m_dir = allocateCopy(rest, static_cast<int>(slash - rest) + 1);
		rest = slash + 1;
	}
	// The dot is looked for only after the last '/', so "a.b/c" has no suffix.
	const char* dot = strrchr(rest, '.');
	if (dot)
	{
		m_basename = allocateCopy(rest, static_cast<int>(dot - rest));
		m_suffix = allocateCopy(dot, textLength(dot));
	}
	else if (*rest)
	{
		m_basename = allocateCopy(rest, textLength(rest));
	}
}

} // io
