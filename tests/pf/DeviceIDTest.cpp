// The device identifier: its encoding of the digest, and the kept platform identifier; model and OS version.
#include "pf/DeviceID.h"
#include "pf/DeviceIDImpl.h"
#include "pf/PlatformInfo.h"

#include "io/AppDataInputStream.h"
#include "io/AppDataOutputStream.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Builds the std::string from the pointer and the length, so a zero byte inside the text is kept
// rather than ending the copy.
std::string str(const lang::String& s)
{
	return std::string(s.c_str(), s.length());
}

// Only the digits and the lowercase letters a to f pass, so uppercase hex fails; empty text
// passes.
bool isLowerHex(const std::string& text)
{
	return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// Both app data streams point at this test's own folder, and forget() drops any identifier held in
// memory, so the next request goes to the identifier file there.
class DeviceIDTest : public ::testing::Test
{
protected:
	testsupport::ScratchDir documents{"devid"};

	void SetUp() override
	{
		io::AppDataInputStream::setAppDataPath(documents.path().c_str());
		io::AppDataOutputStream::setAppDataPath(documents.path().c_str());
		pf::DeviceIDImpl::forget();
	}
	void TearDown() override
	{
		pf::DeviceIDImpl::forget();
		io::AppDataInputStream::setAppDataPath("");
		io::AppDataOutputStream::setAppDataPath("");
	}

	std::string idFile() const { return documents.file(pf::DeviceIDImpl::FILE_NAME); }
};

// The length is four characters for every started group of three input bytes: 10 bytes make 4
// groups, so 16 characters; 20 make 7, so 28; 40 make 14, so 56.
TEST_F(DeviceIDTest, EncodingLengthFollowsTheIdentifierRoundedUpToThreeBytes)
{
	const struct
	{
		std::string input;
		size_t length;
	} cases[] = {
		{"", 0},
		{"abc", 4},
		{"0123456789", 16},
		{std::string(20, 'x'), 28},
		{std::string(40, 'f'), 56},
	};
	for (const auto& c : cases)
	{
		const std::string id = str(pf::DeviceID::encode(lang::String(c.input.c_str())));
		EXPECT_EQ(c.length, id.size()) << c.input.size() << " input bytes";
		for (char ch : id)
			EXPECT_NE(nullptr, strchr(pf::DeviceID::ALPHABET, ch));
	}
}

TEST_F(DeviceIDTest, ThreeBytesEncodeTheFirstThreeDigestBytes)
{
	// SHA-1("abc") starts a9 99 3e: six-bit groups 42, 25, 36, 62.
	const char* a = pf::DeviceID::ALPHABET;
	const std::string expected = {a[42], a[25], a[36], a[62]};
	EXPECT_EQ(expected, str(pf::DeviceID::encode("abc")));
}

// 56 characters carry 336 bits, but a SHA-1 digest has only 160. Those fill 26 characters and 4
// bits of the 27th, so the last 29 characters are all ALPHABET[0]. The 27th character still shows
// digest bits for this input, so 30 zero characters must not match.
TEST_F(DeviceIDTest, FortyBytesEndInTwentyNineZeroCharacters)
{
	const std::string id = str(pf::DeviceID::encode(lang::String(std::string(40, '7').c_str())));
	ASSERT_EQ(56u, id.size());
	EXPECT_EQ(std::string(29, pf::DeviceID::ALPHABET[0]), id.substr(27));
	EXPECT_NE(std::string(30, pf::DeviceID::ALPHABET[0]), id.substr(26)) << "the digest's last bits show before them";
}

// There are 64 characters, all letters or digits, but only 62 distinct ones, so two characters
// stand for two values each.
TEST_F(DeviceIDTest, AlphabetHasSixtyFourLettersAndDigitsWithTwoRepeats)
{
	const std::string alphabet = pf::DeviceID::ALPHABET;
	ASSERT_EQ(64u, alphabet.size());
	std::string distinct;
	for (char c : alphabet)
	{
		EXPECT_TRUE(isalnum(static_cast<unsigned char>(c)));
		if (distinct.find(c) == std::string::npos)
			distinct += c;
	}
	EXPECT_EQ(62u, distinct.size());
}

// The identifier is kept as 40 lowercase hex digits and a line break. Encoding those 40 characters
// gives the unique ID, in the same run and after forget() makes a new run read the file.
TEST_F(DeviceIDTest, IdentifierIsMadeOnceAndStaysAcrossRuns)
{
	lang::Ptr<pf::DeviceID> device = new pf::DeviceID();
	const std::string first = str(device->getUniqueID());
	EXPECT_EQ(56u, first.size());
	EXPECT_EQ(first, str(device->getUniqueID()));

	const std::string kept = testsupport::readFile(idFile());
	ASSERT_EQ(41u, kept.size()) << "40 hex digits and a line break";
	EXPECT_TRUE(isLowerHex(kept.substr(0, 40)));

	pf::DeviceIDImpl::forget();  // a new run reads the file
	EXPECT_EQ(first, str(pf::DeviceID().getUniqueID()));
	EXPECT_EQ(first, str(pf::DeviceID::encode(lang::String(kept.substr(0, 40).c_str()))));
}

// The damaged contents are text that is not hex, 40 uppercase 'G's, 39 digits (one too few), and a
// valid identifier followed by 100000 spaces. Each is replaced by a fresh 40-digit lowercase
// identifier, which is also written to the file.
TEST_F(DeviceIDTest, DamagedOrOversizedFileGetsANewIdentifier)
{
	const std::string damaged[] = {
		"not an identifier\n",
		std::string(40, 'G'),
		std::string(39, 'a'),
		std::string(40, 'a') + std::string(100000, ' '),
	};
	for (const std::string& text : damaged)
	{
		pf::DeviceIDImpl::forget();
		ASSERT_TRUE(testsupport::writeFile(idFile(), text));
		const std::string id = str(pf::DeviceIDImpl().platformIdentifier());
		EXPECT_EQ(40u, id.size());
		EXPECT_TRUE(isLowerHex(id));
		EXPECT_EQ(id + "\n", testsupport::readFile(idFile())) << "replaced";
	}
}

// Both values come straight from the installed PlatformInfo, and an empty OS version is passed on
// as empty. The saved record is put back at the end.
TEST_F(DeviceIDTest, ModelAndVersionComeFromThePlatformRecord)
{
	pf::PlatformInfo info = pf::PlatformInfo::get();
	const pf::PlatformInfo saved = info;
	info.hardwareModel = "x86_64";
	info.osVersion = "4.1";
	pf::PlatformInfo::set(info);
	EXPECT_EQ("x86_64", str(pf::getHardwareModel()));
	EXPECT_EQ("4.1", str(pf::getOSVersion()));
	info.osVersion = "";
	pf::PlatformInfo::set(info);
	EXPECT_EQ("", str(pf::getOSVersion()));
	pf::PlatformInfo::set(saved);
}

} // namespace
