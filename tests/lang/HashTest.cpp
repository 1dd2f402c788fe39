// Hash codes of table keys and the buckets they select.
#include "lang/Hash.h"
#include "lang/String.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

// Clears the sign bit before the modulo so a negative hash still gives a bucket in 0 to cap-1; for
// -1978 and 37 this yields 5.
int bucketOf(int hash, int cap)
{
	return (hash & 0x7fffffff) % cap;
}

/** The hash computed with wide arithmetic and reduced modulo 2^32 at the end. */
int referenceHash(const char* bytes, int size)
{
	// The running value is kept in 64 bits and masked to 32 after each step, so 31*h never
	// overflows and the result matches 32-bit wrapping arithmetic.
	int64_t h = 0;
	for (int i = 0; i < size; ++i)
		h = (31 * h + static_cast<signed char>(bytes[i])) & 0xffffffffLL;
	return static_cast<int>(static_cast<uint32_t>(h));
}

} // namespace

TEST(HashTest, StringKeysHashTheirSignedBytes)
{
	lang::Hash<lang::String> hash;
	// 'a', 'b' and 'c' are 97, 98 and 99: (97*31 + 98)*31 + 99 = 96354, and 96354 mod 37 = 6.
	EXPECT_EQ(96354, hash(lang::String("abc")));
	EXPECT_EQ(6, bucketOf(hash(lang::String("abc")), 37));
	EXPECT_EQ(0, hash(lang::String()));

	const char eAcute[] = {static_cast<char>(0xC3), static_cast<char>(0xA9)};
	// Read as signed, the bytes are -61 and -87: -61*31 - 87 = -1978, so bytes of 0x80 and above
	// can make the hash negative.
	EXPECT_EQ(-1978, hash(lang::String(eAcute, 2)));
	EXPECT_EQ(5, bucketOf(hash(lang::String(eAcute, 2)), 37));

	const char withZero[] = {'a', 0, 'b'};
	// The zero byte counts as a character, so the String's length, not a terminator, bounds the
	// hash.
	EXPECT_EQ(('a' * 31) * 31 + 'b', hash(lang::String(withZero, 3)));
}

TEST(HashTest, LongKeysWrapModulo2To32)
{
	const char text[] = "a key long enough that thirty-one to its length overflows many times \xff\x80";
	const int size = static_cast<int>(sizeof(text) - 1);
	EXPECT_EQ(referenceHash(text, size), lang::Hash<lang::String>()(lang::String(text, size)));
}

TEST(HashTest, IntegerKeysAreTheirOwnHash)
{
	const unsigned int big = 0x80000005u;
	// 0x80000005 becomes a negative int; bucketOf drops the top bit, and 5 mod 37 = 5.
	EXPECT_EQ(static_cast<int>(big), lang::Hash<unsigned int>()(big));
	EXPECT_EQ(5, bucketOf(lang::Hash<unsigned int>()(big), 37));
	EXPECT_EQ(65535, lang::Hash<unsigned short>()(static_cast<unsigned short>(65535)));
}
