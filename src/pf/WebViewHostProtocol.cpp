// The messages between the game and the page's process (webview-host): framing, writing and reading them.
#include "pf/WebViewHostProtocol.h"

#include <cstring>

namespace pf
{

namespace webviewhost
{

namespace
{
// Every message starts with this uint32_t length, copied in host byte order; it counts the type
// byte and body but not itself.
const size_t LENGTH_BYTES = sizeof(uint32_t);
} // namespace

// The length's bytes are reserved here and filled in by take(), once the body is complete.
MessageWriter::MessageWriter(uint8_t type) : m_bytes(LENGTH_BYTES, '\0')
{
	m_bytes.push_back(static_cast<char>(type));
}

MessageWriter& MessageWriter::add(int32_t value)
{
	m_bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
	return *this;
}

MessageWriter& MessageWriter::add(float value)
{
	m_bytes.append(reinterpret_cast<const char*>(&value), sizeof(value));
	return *this;
}

// Text goes out as its uint32_t length and then its bytes, with no terminator.
MessageWriter& MessageWriter::add(const char* text, uint32_t length)
{
	m_bytes.append(reinterpret_cast<const char*>(&length), sizeof(length));
	m_bytes.append(text, length);
	return *this;
}

std::string MessageWriter::take()
{
	// For example, a RELOAD holds only its type byte, so length is 1 and five bytes are sent.
	const uint32_t length = static_cast<uint32_t>(m_bytes.size() - LENGTH_BYTES);
	std::memcpy(&m_bytes[0], &length, LENGTH_BYTES);
	return std::move(m_bytes);
}

MessageReader::MessageReader(const char* body, uint32_t length) : m_at(body), m_end(body + length), m_ok(true)
{
	// The type byte is read first; an empty body leaves the reader failed.
	take(&m_type, 1);
}

bool MessageReader::take(void* out, uint32_t length)
{
	// Once one read fails, every later one fails too and yields zero or empty, so callers check
	// ok() once after all their reads.
	if (!m_ok || static_cast<size_t>(m_end - m_at) < length)
		return m_ok = false;
	std::memcpy(out, m_at, length);
	m_at += length;
	return true;
}

int32_t MessageReader::readInt()
{
	int32_t value = 0;
	take(&value, sizeof(value));
	return value;
}

float MessageReader::readFloat()
{
	float value = 0;
	take(&value, sizeof(value));
	return value;
}

std::string MessageReader::readText()
{
	uint32_t length = 0;
	if (!take(&length, sizeof(length)) || static_cast<size_t>(m_end - m_at) < length)
	{
		m_ok = false;
		return std::string();
	}
	std::string text(m_at, length);
	m_at += length;
	return text;
}

Framing nextMessage(const std::string& buffer, size_t offset, size_t* bodyOffset, uint32_t* bodyLength)
{
	if (buffer.size() - offset < LENGTH_BYTES)
		return Framing::PARTIAL;
	uint32_t length = 0;
	std::memcpy(&length, buffer.data() + offset, LENGTH_BYTES);
	// A zero length cannot hold the type byte, and one over the limit would never complete.
	if (length == 0 || length > MAX_MESSAGE_BYTES)
		return Framing::BROKEN;
	// For example, four length bytes saying 5, followed by three body bytes, give PARTIAL.
	if (buffer.size() - offset - LENGTH_BYTES < length)
		return Framing::PARTIAL;
	*bodyOffset = offset + LENGTH_BYTES;
	*bodyLength = length;
	return Framing::COMPLETE;
}

} // webviewhost

} // pf
