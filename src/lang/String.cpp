// Byte string storage, growth, assignment, appending, searching and copying out.
#include "lang/String.h"

#include "lang/isAsciiSpace.h"
#include "lang/newArray.h"

#include <climits>
#include <cstring>

namespace lang
{

namespace
{

// Largest capacity whose block size (capacity + terminator) still fits an int.
const long long MAX_CAPACITY = INT_MAX - 1;

} // namespace

// The text starts empty and in place: a capacity of exactly IN_PLACE_CAPACITY is what marks the
// union as holding m_buf rather than a heap pointer.
String::String() :
	m_size(0),
	m_capacity(IN_PLACE_CAPACITY)
{
	m_data.m_buf[0] = 0;
}

String::String(const char* s) :
	String()
{
	assign(s, static_cast<int>(strlen(s)));
}

String::String(const char* chars, int length) :
	String()
{
	assign(chars, length);
}

String::String(const String& other) :
	String()
{
	assign(other, 0, -1);
}

String::String(String&& other) noexcept :
	m_size(other.m_size),
	m_capacity(other.m_capacity)
{
	if (other.onHeap())
	{
		m_data.m_ptr = other.m_data.m_ptr;
		// With the capacity back at IN_PLACE_CAPACITY, other no longer counts as on the heap, so
		// its destructor will not free the block this string now owns.
		other.m_capacity = IN_PLACE_CAPACITY;
	}
	else
	{
		// Copies the size plus one byte, so the terminator comes along.
		memcpy(m_data.m_buf, other.m_data.m_buf, m_size + 1);
	}
	other.m_size = 0;
	other.m_data.m_buf[0] = 0;
}

String::~String()
{
	if (onHeap())
		delete[] m_data.m_ptr;
}

String& String::operator=(const String& other)
{
	return assign(other, 0, -1);
}

String& String::operator=(String&& other) noexcept
{
	if (this == &other)
		return *this;
	// Only a heap block at least as large as this string's own is worth taking over; otherwise
	// this string's storage is kept.
	if (!other.onHeap() || other.m_capacity < m_capacity)
	{
		// Copying keeps this string's larger block and cannot allocate.
		assign(other, 0, -1);
		return *this;
	}
	if (onHeap())
		delete[] m_data.m_ptr;
	m_data.m_ptr = other.m_data.m_ptr;
	m_size = other.m_size;
	m_capacity = other.m_capacity;
	// other is left as an empty in-place string, so it stays usable and frees nothing.
	other.m_capacity = IN_PLACE_CAPACITY;
	other.m_size = 0;
	other.m_data.m_buf[0] = 0;
	return *this;
}

String& String::operator=(const char* s)
{
	return assign(s, static_cast<int>(strlen(s)));
}

String& String::operator+=(const char* s)
{
	return append(s, static_cast<int>(strlen(s)));
}

// Growth is half of the current capacity, or exactly n when that is more. From 15, asking for 16
// gives max(16, 22) = 22; from 100, asking for 400 gives 400. The result is capped at
// MAX_CAPACITY. The block gets one extra byte for the terminator.
char* String::grownBlock(int n, int* capacity, bool keepText) const
{
	if (n <= m_capacity)
		return nullptr;

	// Widened first: half again of a capacity near the int limit does not fit an int.
	long long grown = static_cast<long long>(m_capacity) + m_capacity / 2;
	long long wanted = n > grown ? n : grown;
	if (wanted > MAX_CAPACITY)
		wanted = MAX_CAPACITY;

	*capacity = static_cast<int>(wanted);
	char* block = newArray<char>(*capacity + 1);
	if (keepText)
		memcpy(block, data(), m_size + 1);
	return block;
}

// Every block passed here comes from grownBlock with a capacity of at least 22, so onHeap() holds
// afterwards.
void String::adopt(char* block, int capacity)
{
	if (onHeap())
		delete[] m_data.m_ptr;
	m_data.m_ptr = block;
	m_capacity = capacity;
}

void String::reserve(int n)
{
	int capacity;
	if (char* block = grownBlock(n, &capacity, true))
		adopt(block, capacity);
}

// Growing from 3 to 6 zero-fills bytes 3 to 5 and puts the terminator at 6. Shrinking only moves
// the terminator.
void String::setLength(int n)
{
	reserve(n);
	char* text = data();
	if (n > m_size)
		memset(text + m_size, 0, n - m_size);
	m_size = n;
	text[n] = 0;
}

String& String::assign(const String& other, int begin, int count)
{
	const int rest = other.m_size - begin;
	// The unsigned comparison turns -1, or any count beyond what remains, into rest. For a size of
	// 10, begin 4 and count -1, count becomes 6.
	if (static_cast<unsigned>(count) > static_cast<unsigned>(rest))
		count = rest;

	// Self-assignment keeps a part of the text that is no longer than the text itself, so the
	// current block always holds it. memmove is needed because source and destination overlap.
	if (&other == this)
	{
		// The part moves down inside the current block: no allocation.
		char* text = data();
		memmove(text, text + begin, count);
		m_size = count;
		text[count] = 0;
		return *this;
	}

	reserve(count);
	char* text = data();
	if (count > 0)
		memcpy(text, other.data() + begin, count);
	m_size = count;
	text[count] = 0;
	return *this;
}

String& String::assign(const char* chars, int length)
{
	const char* text = data();
	// Bytes inside the current text are handled as a self-assignment, so they are moved down
	// within the block instead of being copied from storage that might be freed.
	if (chars && chars >= text && chars < text + m_size)
		return assign(*this, static_cast<int>(chars - text), length);

	// The bytes are copied before a new block replaces the current storage, in case they lie in it.
	int capacity = m_capacity;
	char* block = grownBlock(length, &capacity, false);
	// Without growth the bytes go straight into the current storage.
	char* dest = block ? block : data();
	if (length > 0)
		memmove(dest, chars, length);
	if (block)
		adopt(block, capacity);
	m_size = length;
	dest[length] = 0;
	return *this;
}

String& String::append(const char* chars, int length)
{
	if (length == 0)
		return *this;

	// The bytes are copied before a new block replaces the current storage, in case they lie in it.
	const int size = m_size + length;
	int capacity = m_capacity;
	// keepText copies the old text into the new block, and the appended bytes follow it at m_size
	// before adopt frees the old storage.
	char* block = grownBlock(size, &capacity, true);
	char* dest = block ? block : data();
	memmove(dest + m_size, chars, length);
	if (block)
		adopt(block, capacity);
	m_size = size;
	dest[size] = 0;
	return *this;
}

String& String::append(const String& other, int begin, int count)
{
	const int rest = other.m_size - begin;
	if (static_cast<unsigned>(count) > static_cast<unsigned>(rest))
		count = rest;
	if (count == 0)
		return *this;

	const int size = m_size + count;
	reserve(size);
	// Taken only after growing: when other is this string, its text has moved with the growth.
	const char* source = other.data() + begin;
	char* text = data();
	memcpy(text + m_size, source, count);
	m_size = size;
	text[size] = 0;
	return *this;
}

String String::substring(int begin, int end) const
{
	String result;
	result.assign(*this, begin, end - begin);
	return result;
}

int String::indexOf(const String& s, int start) const
{
	if (m_size == 0 || s.m_size == 0)
		return -1;

	const char* text = data();
	const char* needle = s.data();
	// When s is longer than the text, last is negative and the loop does not run.
	const int last = m_size - s.m_size;
	for (int i = start; i <= last; ++i)
	{
		// The first byte is compared before memcmp is called.
		if (text[i] == needle[0] && memcmp(text + i, needle, s.m_size) == 0)
			return i;
	}
	return -1;
}

String String::toUpperCase() const
{
	String result;
	// The result is sized once; its terminator is already in place, so the loop only fills bytes.
	result.setLength(m_size);
	const unsigned char* source = reinterpret_cast<const unsigned char*>(data());
	char* dest = result.data();
	for (int i = 0; i < m_size; ++i)
	{
		// Only ASCII letters change, whatever the C library's locale: UTF-8 sequences stay intact.
		const unsigned char c = source[i];
		// 'a' - 'A' is 32, so 'q' (113) becomes 'Q' (81).
		dest[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
	}
	return result;
}

String String::trim() const
{
	const unsigned char* text = reinterpret_cast<const unsigned char*>(data());
	int begin = 0;
	while (begin < m_size && isAsciiSpace(text[begin]))
		++begin;
	int end = m_size;
	// For a text made only of spaces, begin reaches m_size and the result is empty.
	while (end > begin && isAsciiSpace(text[end - 1]))
		--end;
	return substring(begin, end);
}

void String::getChars(int begin, int end, char* dest) const
{
	if (begin >= end)
		return;
	memcpy(dest, data() + begin, end - begin);
}

void String::getBytes(char* dest, int size) const
{
	if (size <= 0)
		return;
	// One byte is always kept for the terminator. A size of 5 and the text "hello world" give
	// "hell" plus NUL; a size of 1 writes only the terminator.
	const int count = m_size < size - 1 ? m_size : size - 1;
	if (count > 0)
		memcpy(dest, data(), count);
	dest[count] = 0;
}

bool operator==(const String& a, const String& b)
{
	// Sizes are compared first; memcmp then also compares any embedded zero bytes.
	return a.m_size == b.m_size && memcmp(a.data(), b.data(), a.m_size) == 0;
}

bool operator==(const String& a, const char* b)
{
	const size_t length = strlen(b);
	return static_cast<size_t>(a.m_size) == length && memcmp(a.data(), b, length) == 0;
}

bool operator<(const String& a, const String& b)
{
	const int common = a.m_size < b.m_size ? a.m_size : b.m_size;
	// memcmp orders by unsigned byte value. When the common part is equal, the shorter string
	// sorts first, so "ab" < "abc".
	const int order = memcmp(a.data(), b.data(), common);
	if (order != 0)
		return order < 0;
	return a.m_size < b.m_size;
}

String operator+(const String& a, const String& b)
{
	// The result starts as a copy of a; appending b then grows it at most once.
	String result(a);
	result.append(b, 0, -1);
	return result;
}

} // lang
