// The data cipher: the same bytes as the openssl command, sizes, and the failures it reports.
#include "HostTestSupport.h"

namespace
{

using namespace hosttest;

/** The openssl command's cipher text of plain under the key, zero IV (the reference); options go to the command. */
std::string opensslEncrypt(const std::string& keyHex, const std::string& plain, const std::string& options = "")
{
	// The plain text goes through a scratch file, and openssl encrypts it with the hex key and the
	// IV given in the command; the cipher file's bytes are returned.
	testsupport::ScratchDir dir("openssl");
	testsupport::writeFile(dir.file("plain"), plain);
	EXPECT_EQ(0, testsupport::runIn(dir.path(), "openssl enc -aes-256-cbc " + options + " -K " + keyHex
			+ " -iv 00000000000000000000000000000000 -in plain -out cipher"));
	return testsupport::readFile(dir.file("cipher"));
}

TEST(DataCipherTest, MatchesTheOpensslCommandBothWays)
{
	REQUIRE_TOOL("openssl");
	// The sizes cover empty input, both sides of one and two 16-byte blocks, and a long input.
	for (const int size : {0, 1, 15, 16, 17, 32, 1000})
	{
		SCOPED_TRACE(size);
		const std::string plain = ziptest::noiseBytes(size, static_cast<unsigned>(size) + 7);
		const std::string reference = opensslEncrypt(CONTENT_KEY_HEX, plain);
		// Padding always adds 1 to 16 bytes: 0 becomes 16, 16 becomes 32, and 17 becomes 32.
		EXPECT_EQ(static_cast<size_t>(16 * (size / 16 + 1)), reference.size());
		EXPECT_EQ(reference, encrypted(CONTENT_KEY_HEX, plain));
		EXPECT_EQ(plain, decrypted(CONTENT_KEY_HEX, reference));
	}
}

// Encrypted with -nopad, the tail is the last block exactly as the decrypter sees it. The last
// byte n must lie in 1..16, and the last n bytes must all equal n; kept is 32 − n. The bytes
// \x03\x02 and \x02\x03\x03 break the repeat rule, and 0 and 0x11 fall outside the range.
TEST(DataCipherTest, TakesOnlyWholePaddingOfOneToSixteenBytes)
{
	REQUIRE_TOOL("openssl");
	// Plain text encrypted as it stands (no padding added): a first block, then a last block ending as given.
	const struct
	{
		std::string tail;
		bool ok;
		size_t kept;
	} cases[] = {
		{std::string(15, 'a') + "\x01", true, 31},
		{std::string(14, 'a') + "\x02\x02", true, 30},
		{std::string(16, '\x10'), true, 16},
		{std::string(14, 'a') + "\x03\x02", false, 0},
		{std::string(13, 'a') + "\x02\x03\x03", false, 0},
		{std::string(15, 'a') + std::string(1, '\0'), false, 0},
		{std::string(15, 'a') + "\x11", false, 0},
	};
	for (const auto& c : cases)
	{
		// The trace shows the last byte's value, which identifies each case.
		SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.tail.back())));
		const std::string plain = std::string(16, 'p') + c.tail;
		const std::string cipher = opensslEncrypt(CONTENT_KEY_HEX, plain, "-nopad");
		lang::Array<char> out;
		EXPECT_EQ(c.ok, decryptData(keyOf(CONTENT_KEY_HEX), bytesOf(cipher), out));
		if (c.ok)
			EXPECT_EQ(plain.substr(0, c.kept), stringOf(out));
	}
}

TEST(DataCipherTest, ShortKeysArePaddedWithZerosAndLongKeysCut)
{
	const std::string plain = "highscores = 12\n";
	const lang::Array<char> full = keyOf(SAVE_KEY_HEX);
	lang::Array<char> shortKey = keyOf("a1b2c3");
	lang::Array<char> padded = keyOf("a1b2c3");
	// A copy of the short key resized to 32 bytes, which the test expects to encrypt the same as
	// the short key itself.
	padded.resize(32);
	lang::Array<char> longKey = full;
	longKey.add('x');

	lang::Array<char> a, b, c, d;
	ASSERT_TRUE(encryptData(shortKey, bytesOf(plain), a));
	ASSERT_TRUE(encryptData(padded, bytesOf(plain), b));
	ASSERT_TRUE(encryptData(longKey, bytesOf(plain), c));
	ASSERT_TRUE(encryptData(full, bytesOf(plain), d));
	EXPECT_EQ(stringOf(b), stringOf(a));
	EXPECT_EQ(stringOf(d), stringOf(c));
	// This shows the key matters, so the two equalities above are not trivially true.
	EXPECT_NE(stringOf(a), stringOf(d));
}

TEST(DataCipherTest, WrongKeysAndDamagedTextFailWithoutThrowing)
{
	const std::string cipher = encrypted(CONTENT_KEY_HEX, "levelName = \"one\"\n");
	lang::Array<char> out;
	EXPECT_FALSE(decryptData(keyOf(SAVE_KEY_HEX), bytesOf(cipher), out));
	// Even after a failure, out holds 16 bytes more than the cipher text, and the test pins that
	// size.
	EXPECT_EQ(static_cast<int>(cipher.size()) + 16, out.size());
	// One byte short leaves the length off a 16-byte boundary, and empty input fails as well.
	EXPECT_FALSE(decryptData(keyOf(CONTENT_KEY_HEX), bytesOf(cipher.substr(0, cipher.size() - 1)), out));
	EXPECT_FALSE(decryptData(keyOf(CONTENT_KEY_HEX), bytesOf(""), out));
}

} // namespace
