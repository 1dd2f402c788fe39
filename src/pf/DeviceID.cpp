// The game's own identifier of this device, derived from the platform's, and the device's model and OS version.
#include "pf/DeviceID.h"

#include "pf/DeviceIDImpl.h"
#include "pf/PlatformInfo.h"

#include <vector>

namespace pf
{

const char DeviceID::ALPHABET[65] = "JA4Ip6cYFsREw1g7DKHx9fq2dSo5rinjM0eUaLm8buZCNkVQzGtBXPW5NhOvT3yl";

DeviceID::DeviceID() : m_impl(new DeviceIDImpl()) {}

DeviceID::~DeviceID() {}

lang::String DeviceID::getUniqueID()
{
	return encode(m_impl->platformIdentifier());
}

lang::String DeviceID::encode(const lang::String& platformIdentifier)
{
	const int n = platformIdentifier.length();
	if (n == 0)
		return lang::String();
	const int padded = (n + 2) / 3 * 3;
	// Room for the whole digest even when the identifier is shorter than it; past the digest, zeros.
	std::vector<uint8_t> bytes(padded < 20 ? 20 : padded, 0);
	DeviceIDImpl::sha1(platformIdentifier.c_str(), n, bytes.data());
	std::string text;
	text.reserve(padded / 3 * 4);
	for (int i = 0; i < padded; i += 3)
	{
		const uint8_t b0 = bytes[i], b1 = bytes[i + 1], b2 = bytes[i + 2];
		text += ALPHABET[b0 >> 2];
		text += ALPHABET[((b0 & 0x03) << 4) | (b1 >> 4)];
		text += ALPHABET[((b1 & 0x0f) << 2) | (b2 >> 6)];
		text += ALPHABET[b2 & 0x3f];
	}
	return lang::String(text.data(), static_cast<int>(text.size()));
}

lang::String getHardwareModel()
{
	return PlatformInfo::get().hardwareModel;
}

lang::String getOSVersion()
{
	return PlatformInfo::get().osVersion;
}

} // pf
