// The engine's byte string: UTF-8 by convention, short texts in place, longer ones on the heap.
#pragma once

#include <cstdint>

namespace lang
{

template <class T>
class Array;
class Converter;

/**
 * Mutable byte string with value semantics. Texts of up to IN_PLACE_CAPACITY
 * bytes live inside the object; longer ones in one heap block that grows by
 * half and never shrinks. The text is always NUL-terminated.
 *
 * Indices and counts are the caller's to keep within the text; a count of -1
 * in assign and append means "up to the end". An allocation failure raises
 * OutOfMemoryException.
 */
class String
{
public:
	/** Capacity of the in-place buffer, without the terminator. */
	static const int IN_PLACE_CAPACITY = 15;

	String();
	String(const char* s);
	String(const char* chars, int length);
	String(const String& other);

	/** Decodes size bytes with decoder into UTF-8; undecodable bytes are dropped one at a time. */
	String(const void* bytes, int size, const Converter& decoder);

	/** From a NUL-terminated UTF-16 text in the machine's byte order. */
	explicit String(const uint16_t* utf16);

	/** Takes over the other's heap block; the other is left empty. */
	String(String&& other) noexcept;

	~String();

	String& operator=(const String& other);
	String& operator=(String&& other) noexcept;
	String& operator=(const char* s);

	/** The text becomes count bytes of other from begin (count clipped to what remains). */
	String& assign(const String& other, int begin = 0, int count = -1);

	/** The text becomes the given bytes; they may lie inside this string's own text. */
	String& assign(const char* chars, int length);

	/** Adds the given bytes at the end; they may lie inside this string's own storage. */
	String& append(const char* chars, int length);

	/** Adds count bytes of other from begin (clipped as for assign); other may be this string. */
	String& append(const String& other, int begin = 0, int count = -1);

	String& operator+=(const String& other) { return append(other, 0, -1); }
	String& operator+=(const char* s);

	int length() const { return m_size; }

	/** Text bytes the storage holds without growing. */
	int capacity() const { return m_capacity; }
	char charAt(int index) const { return data()[index]; }
	const char* c_str() const { return data(); }

	/** The bytes from begin up to but not including end. */
	String substring(int begin, int end) const;

	/** First index at or after start where s occurs, or -1 (also for an empty s or text). */
	int indexOf(const String& s, int start = 0) const;

	/** The pieces between occurrences of separator, empty ones included (include lang/Array.h). */
	Array<String> split(const String& separator) const;

	/** A copy with the ASCII letters upper-cased; other bytes unchanged. */
	String toUpperCase() const;

	/** A copy without leading and trailing ASCII white space. */
	String trim() const;

	/** Copies the bytes from begin up to but not including end; writes no terminator. */
	void getChars(int begin, int end, char* dest) const;

	/** Copies the text as a C string cut to fit size bytes; a size of 0 or less writes nothing. */
	void getBytes(char* dest, int size) const;

	/**
	 * Writes the text re-encoded by encoder into dest, as much as fits in size
	 * bytes, without a terminator. Returns the bytes the whole encoding needs.
	 */
	int getBytes(void* dest, int size, const Converter& encoder) const;

	/**
	 * Writes the text as UTF-16 in the machine's byte order with a zero unit
	 * after it, at most size - 1 units; returns the units before the zero.
	 * size must be at least 1.
	 */
	int getUTF16(uint16_t* dest, int size) const;

	friend bool operator==(const String& a, const String& b);
	friend bool operator==(const String& a, const char* b);
	friend bool operator<(const String& a, const String& b);

private:
	union Data
	{
		char m_buf[IN_PLACE_CAPACITY + 1];
		char* m_ptr;
	};

	Data m_data;
	int m_size;
	int m_capacity;

	bool onHeap() const { return m_capacity > IN_PLACE_CAPACITY; }
	char* data() { return onHeap() ? m_data.m_ptr : m_data.m_buf; }
	const char* data() const { return onHeap() ? m_data.m_ptr : m_data.m_buf; }

	/**
	 * A new block for n text bytes holding the current text, or null when the
	 * storage already holds n. Changes nothing, so the caller can still copy
	 * out of the current storage before it adopts the block.
	 */
	char* grownBlock(int n, int* capacity, bool keepText) const;

	/** Releases the current heap block (if any) and takes block of the given capacity. */
	void adopt(char* block, int capacity);

	/** Makes room for n text bytes, keeping the current text. */
	void reserve(int n);

	/** Sets the length to n, zero-filling new bytes and keeping the terminator. */
	void setLength(int n);
};

inline bool operator!=(const String& a, const String& b) { return !(a == b); }
inline bool operator!=(const String& a, const char* b) { return !(a == b); }

/** A copy of a with b appended. */
String operator+(const String& a, const String& b);

} // lang
