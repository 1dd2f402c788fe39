// A file path joined, cleaned and split into drive, directory, base name and suffix, without heap memory.
#pragma once

#include "io/FileFormat.h"
#include "lang/String.h"

namespace io
{

/**
 * Value type for a file path. Backslashes become '/', './' and 'dir/../'
 * steps are removed, and the result is split into drive (through the first
 * ':'), directory (through the last '/'), base name and suffix (from the last
 * '.'). All five texts live in the object's own buffer, so a path can be
 * copied, kept as a member and thrown by value. Failures throw io::IOException.
 */
class PathName
{
public:
	/** Bytes of the buffer that holds all five texts. */
	static constexpr int BUFFER_SIZE = 500;
	/** Longest text accepted alone, and longest parent of a joined path. */
	static constexpr int MAX_TEXT_LENGTH = 249;
	/** Longest parent and child together. */
	static constexpr int MAX_JOINED_LENGTH = 252;

	char* m_path;     ///< the whole cleaned path
	char* m_drv;      ///< through the first ':' (colon included), or empty
	char* m_dir;      ///< after the drive, through the last '/' (slash included), or empty
	char* m_basename; ///< the last step up to its last '.'
	char* m_suffix;   ///< from that last '.' to the end (dot included), or empty
	int m_alloc;      ///< bytes of m_buf in use
	char m_buf[BUFFER_SIZE];

	/** The empty path. */
	PathName();
	/** The path of one text of at most 249 bytes. */
	explicit PathName(const lang::String& path);
	/** child below parent: a '/' goes between unless parent ends in one, one leading separator of child is dropped. */
	PathName(const lang::String& parent, const lang::String& child);
	PathName(const PathName& other);
	PathName& operator=(const PathName& other);

	/** The folder that holds this path: one trailing '/' dropped, then cut at the last '/'. */
	PathName parent() const;
	/** The last step of the path: base name followed by suffix. */
	lang::String getFileName() const;

private:
	void build(const char* base, const char* child);
	char* allocate(int bytes);
	char* allocateCopy(const char* text, int length);
	void cleanUp();
	void carve();
	void copyFrom(const PathName& other);
};

} // io
