// The byte-array cipher of the data set's packaged files and the player's save files.
#pragma once

#include "lang/Array.h"

/**
 * AES-256 in CBC mode with a zero initialisation vector and PKCS#7 padding.
 * A key shorter than 32 bytes is padded with zeros, a longer one is cut.
 * Encrypting n bytes gives 16 * (n / 16 + 1) bytes. Both functions touch
 * only their arguments, so any thread may call them; they report failure by
 * their result and throw only lang::OutOfMemoryException. On failure output
 * holds input size + 16 bytes of no meaning.
 */
/** Bytes of one cipher block: encrypting a text adds at most this many bytes of padding. */
const int DATA_CIPHER_BLOCK_BYTES = 16;

bool encryptData(const lang::Array<char>& key, const lang::Array<char>& input, lang::Array<char>& output);

bool decryptData(const lang::Array<char>& key, const lang::Array<char>& input, lang::Array<char>& output);

/**
 * While unavailable is true, both functions fail as they do when the
 * platform cannot give a cipher context (out of memory, say), so the
 * callers' failure paths can be tried; false gives the cipher back.
 */
void setCipherUnavailable(bool unavailable);
