// AES-256-CBC with PKCS#7 padding through OpenSSL's EVP interface.
#include "gameapp/DataCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <memory>

namespace
{

const int KEY_SIZE = 32;
const int BLOCK_SIZE = 16;

/** Set while callers' failure paths are tried: no cipher context is to be had. */
std::atomic<bool> s_cipherUnavailable(false);

struct ContextDeleter
{
	void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

bool runCipher(bool encrypt, const lang::Array<char>& key, const lang::Array<char>& input, lang::Array<char>& output)
{
	unsigned char keyBytes[KEY_SIZE] = {};
	if (key.size() > 0)
		std::memcpy(keyBytes, key.m_a, static_cast<size_t>(key.size() < KEY_SIZE ? key.size() : KEY_SIZE));
	const unsigned char iv[BLOCK_SIZE] = {};

	const int n = input.size();
	if (n > INT_MAX - BLOCK_SIZE)
		return false;
	output.resize(n + BLOCK_SIZE);

	bool ok = false;
	std::unique_ptr<EVP_CIPHER_CTX, ContextDeleter> context(s_cipherUnavailable ? nullptr : EVP_CIPHER_CTX_new());
	if (context && EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, keyBytes, iv, encrypt ? 1 : 0) == 1)
	{
		unsigned char* out = reinterpret_cast<unsigned char*>(output.m_a);
		int written = 0;
		int last = 0;
		ok = (n == 0
				|| EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.m_a), n) == 1)
			&& EVP_CipherFinal_ex(context.get(), out + written, &last) == 1;
		if (ok)
			output.resize(written + last);
	}
	OPENSSL_cleanse(keyBytes, sizeof(keyBytes));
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
