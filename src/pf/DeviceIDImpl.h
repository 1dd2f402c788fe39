// The platform half of the device identifier: this device's own identifier text, and the digest.
#pragma once

#include "lang/Object.h"
#include "lang/String.h"

#include <cstdint>

namespace pf
{

class DeviceIDImpl : public lang::Object
{
public:
	/** The file in the documents folder that keeps the identifier. */
	static const char* const FILE_NAME;

	/**
	 * The device's identifier: 40 lower-case hex digits of 20 random bytes,
	 * made on first use and kept in the documents folder, so it stays the
	 * same across runs. Never the machine's own id, which other programs
	 * share. Empty when no random bytes can be had.
	 */
	lang::String platformIdentifier();

	/** Writes the 20-byte SHA-1 digest of the bytes to digest. */
	static void sha1(const void* bytes, int size, uint8_t digest[20]);

	/** Forgets the identifier held in memory, so the next use reads the file again (tests). */
	static void forget();
};

} // pf
