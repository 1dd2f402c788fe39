// AES-256-CBC with PKCS#7 padding through OpenSSL's block functions.
#include "gameapp/DataCipher.h"

// The block functions run without the library's providers, whose start (configuration, algorithm tables)
// costs the game's start-up some milliseconds and megabytes; OpenSSL 3 marks them deprecated.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/aes.h>
#include <openssl/crypto.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace
{

const int KEY_SIZE = 32;
const int KEY_BITS = 8 * KEY_SIZE;
const int BLOCK_SIZE = DATA_CIPHER_BLOCK_BYTES;
static_assert(BLOCK_SIZE == AES_BLOCK_SIZE, "the cipher's block");

/** Set while callers' failure paths are tried: no cipher is to be had. */
std::atomic<bool> s_cipherUnavailable(false);

/** The padding's length when the last block of plain text ends in valid PKCS#7 padding, else 0. */
int paddingOf(const unsigned char* plain, int size)
{
	const int padding = size >= BLOCK_SIZE ? plain[size - 1] : 0;
	if (padding < 1 || padding > BLOCK_SIZE)
		return 0;
	for (int i = size - padding; i < size; ++i)
	{
		if (plain[i] != padding)
			return 0;
	}
	return padding;
}

bool runCipher(bool encrypt, const lang::Array<char>& key, const lang::Array<char>& input, lang::Array<char>& output)
{
	const int n = input.size();
	if (n > INT_MAX - BLOCK_SIZE)
		return false;
	output.resize(n + BLOCK_SIZE);
	// Cipher text is whole blocks, at least one (the padding's).
	if (s_cipherUnavailable || (!encrypt && (n == 0 || n % BLOCK_SIZE != 0)))
		return false;

	unsigned char keyBytes[KEY_SIZE] = {};
	if (key.size() > 0)
		std::memcpy(keyBytes, key.m_a, static_cast<size_t>(key.size() < KEY_SIZE ? key.size() : KEY_SIZE));
	unsigned char iv[BLOCK_SIZE] = {};
	AES_KEY schedule;
	unsigned char* out = reinterpret_cast<unsigned char*>(output.m_a);
	bool ok = false;
	if (encrypt)
	{
		const int padding = BLOCK_SIZE - n % BLOCK_SIZE;
		if (n > 0)
			std::memcpy(out, input.m_a, static_cast<size_t>(n));
		std::memset(out + n, padding, static_cast<size_t>(padding));
		ok = AES_set_encrypt_key(keyBytes, KEY_BITS, &schedule) == 0;
		if (ok)
		{
			AES_cbc_encrypt(out, out, static_cast<size_t>(n + padding), &schedule, iv, AES_ENCRYPT);
			output.resize(n + padding);
		}
	}
	else
	{
		ok = AES_set_decrypt_key(keyBytes, KEY_BITS, &schedule) == 0;
		if (ok)
		{
			AES_cbc_encrypt(reinterpret_cast<const unsigned char*>(input.m_a), out, static_cast<size_t>(n), &schedule,
				iv, AES_DECRYPT);
			const int padding = paddingOf(out, n);
			ok = padding > 0;
			if (ok)
				output.resize(n - padding);
		}
	}
	OPENSSL_cleanse(keyBytes, sizeof(keyBytes));
	OPENSSL_cleanse(&schedule, sizeof(schedule));
	return ok;
}

} // namespace

bool encryptData(const lang::Array<char>& key, const lang::Array<char>& input, lang::Array<char>& output)
{
	return runCipher(true, key, input, output);
}

bool decryptData(const lang::Array<char>& key, const lang::Array<char>& input, lang::Array<char>& output)
{
	return runCipher(false, key, input, output);
}

void setCipherUnavailable(bool unavailable)
{
	s_cipherUnavailable = unavailable;
}
