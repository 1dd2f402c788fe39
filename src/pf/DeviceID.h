// The game's own identifier of this device, derived from the platform's, and the device's model and OS version.
#pragma once

#include "lang/Object.h"
#include "lang/Ptr.h"
#include "lang/String.h"

namespace pf
{

class DeviceIDImpl;

class DeviceID : public lang::Object
{
public:
	DeviceID();
	~DeviceID() override;

	/**
	 * The SHA-1 digest of the platform's identifier, zero-padded to the
	 * identifier's length rounded up to a multiple of 3 (at most 20 digest
	 * bytes used) and written four characters per three bytes in the game's
	 * own alphabet. Computed anew on each call; empty when the platform gives
	 * no identifier.
	 */
	lang::String getUniqueID();

	/** The encoding of getUniqueID for a given platform identifier. */
	static lang::String encode(const lang::String& platformIdentifier);

	/** The 64-character alphabet; two characters occur twice. Never changes: stored identifiers must stay valid. */
	static const char ALPHABET[65];

private:
	lang::Ptr<DeviceIDImpl> m_impl;
};

/** The hardware model text; empty when the platform gives none. */
lang::String getHardwareModel();

/** The OS version text; empty when the platform gives none. */
lang::String getOSVersion();

} // pf
