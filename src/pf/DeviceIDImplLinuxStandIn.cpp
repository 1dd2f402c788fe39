// The device identifier's platform half on Linux: random bytes made once and kept in the documents folder.
#include "pf/DeviceIDImpl.h"

#include "pf/AppDataText.h"

// The digest's block functions run without the library's providers, whose start costs the game's start-up
// some milliseconds and megabytes (random bytes still take them, once per documents folder); OpenSSL 3 marks
// the block functions deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <mutex>
#include <string>

namespace pf
{

const char* const DeviceIDImpl::FILE_NAME = "device-id.txt";

namespace
{
const int ID_BYTES = 20;
const int ID_DIGITS = 2 * ID_BYTES;
/** The file holds the digits and perhaps a line break; anything much larger is not ours. */
const int MAX_FILE_BYTES = 256;

std::mutex s_mutex;
std::string s_identifier;  // once made or read, the same for the whole run

bool isIdentifier(const std::string& text)
{
	if (text.size() != static_cast<size_t>(ID_DIGITS))
		return false;
	for (char c : text)
	{
		if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
			return false;
	}
	return true;
}

std::string storedIdentifier()
{
	std::string text;
	if (readAppDataText(DeviceIDImpl::FILE_NAME, MAX_FILE_BYTES, &text) != AppDataRead::READ)
		return std::string();
	while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
		text.pop_back();
	return isIdentifier(text) ? text : std::string();
}

std::string newIdentifier()
{
	unsigned char bytes[ID_BYTES];
	if (RAND_bytes(bytes, ID_BYTES) != 1)
		return std::string();
	static const char digits[] = "0123456789abcdef";
	std::string text;
	for (unsigned char b : bytes)
	{
		text += digits[b >> 4];
		text += digits[b & 15];
	}
	return text;
}
} // namespace

lang::String DeviceIDImpl::platformIdentifier()
{
	std::lock_guard<std::mutex> lock(s_mutex);
	if (s_identifier.empty())
		s_identifier = storedIdentifier();
	if (s_identifier.empty())
	{
		// A missing or damaged file gets a new identifier; it is kept for this run even when it cannot be saved.
		s_identifier = newIdentifier();
		if (!s_identifier.empty())
			writeAppDataText(FILE_NAME, s_identifier + "\n");
	}
	return lang::String(s_identifier.c_str());
}

void DeviceIDImpl::sha1(const void* bytes, int size, uint8_t digest[20])
{
	SHA_CTX context;
	SHA1_Init(&context);
	SHA1_Update(&context, bytes, static_cast<size_t>(size));
	SHA1_Final(digest, &context);
}

void DeviceIDImpl::forget()
{
	std::lock_guard<std::mutex> lock(s_mutex);
	s_identifier.clear();
}

} // pf
