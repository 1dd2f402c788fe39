// Zip archives through the archive facade: listing, stored and deflated entries, damage, cut-off headers, limits.
#include "ZipTestArchives.h"

#include "io/ByteArrayInputStream.h"
#include "io/ZipFileInputStream.h"
#include "lang/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using io::ByteArrayInputStream;
using io::ZipFileInputStream;
using namespace ziptest;

namespace
{

// The flag these tests pass to ZipFileInputStream to open zip archives; the 7z tests pass false
// instead.
const bool ZIP = true;

/** Offsets of the uncompressed size in a local file header and in a central directory header. */
const int LOCAL_SIZE_FIELD = 22;
// Both offsets count from the start of their own header: 22 in a local header, 24 in a central
// directory header.
const int CENTRAL_SIZE_FIELD = 24;

// Only construction runs inside failureOf, so this gives the refusal text of opening the bytes, or
// whatever failureOf reports when they open.
std::string openFailure(const std::string& bytes)
{
	ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
	return failureOf([&] { ZipFileInputStream archive(&in, ZIP); });
}

// Reads four bytes at `at` as a little-endian number, adds `amount` and writes the sum back,
// wrapping modulo 2^32; for example, bytes 88 13 00 00 (5000) plus 100 become EC 13 00 00 (5100).
void addToLittleEndian32(std::string& bytes, size_t at, uint32_t amount)
{
	uint32_t value = 0;
	for (int i = 3; i >= 0; --i)
		value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
	value += amount;
	for (int i = 0; i < 4; ++i)
		bytes[at + i] = static_cast<char>(value >> (8 * i));
}

} // namespace

TEST(ZipFileInfoZip, ListsEntriesInDirectoryOrderFoldersIncludedAndUnpacksThem)
{
	const std::string text = scriptText(20000, 1);
	const Files files = {{"top.txt", text}, {"d/x.txt", "inside\n"}, {"empty.txt", ""}};
	// Stored and deflated entries alike.
	for (const char* level : {"-0", "-9"})
	{
		SCOPED_TRACE(level);
		const std::string bytes = makeArchive(files, std::string("zip -X -r ") + level + " out.zip top.txt d empty.txt",
			"out.zip");
		ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
		ZipFileInputStream archive(&in, ZIP);
		// The -r run stores the folder "d/" as an entry of its own, so it takes index 1 and
		// "d/x.txt" moves to index 2.
		EXPECT_EQ(listedNames(archive), (std::vector<std::string>{"top.txt", "d/", "d/x.txt", "empty.txt"}));
		EXPECT_EQ(entryBytes(archive, 2), "inside\n");
		EXPECT_EQ(entryBytes(archive, 0), text);
		// A folder entry unpacks to an empty stream, the same as the empty file at index 3.
		EXPECT_EQ(entryBytes(archive, 1), "");
		EXPECT_EQ(entryBytes(archive, 3), "");
		// Index 4 equals the size of 4, so the first index past the listing is refused.
		EXPECT_EQ(failureOf([&] { archive.openEntry(4); }), "Entry index out of bounds! (index: 4, size: 4)");
	}
}

TEST(ZipFileInfoZip, NamesAreTakenWholeAndByteForByte)
{
	// A path of over 256 bytes does not fit minizip's first name buffer.
	const std::string folder = std::string(120, 'a') + "/" + std::string(120, 'b');
	const Files files = {{folder + "/" + std::string(100, 'c') + ".lua", "deep"}, {"\xC3\xA9t\xC3\xA9.lua", "summer"}};
	// Passing -D keeps folder entries out, so exactly the two file names are listed.
	const std::string bytes = makeZip(files, "-D");
	ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
	ZipFileInputStream archive(&in, ZIP);
	ASSERT_EQ(listedNames(archive), (std::vector<std::string>{files[0].first, files[1].first}));
	EXPECT_EQ(entryBytes(archive, 0), "deep");
	EXPECT_EQ(entryBytes(archive, 1), "summer");
}

TEST(ZipFileInfoZip, DataThatIsNoZipIsRefusedWithCodeOne)
{
	// Data with no end record fails inside the open, so the message carries a code.
	EXPECT_EQ(openFailure(scriptText(100, 7)), "Error opening 7zip file. Error 1");
	// minizip reads an end record at the start of data it found none in; data shorter than one
	// ends inside that header.
	EXPECT_EQ(openFailure(""), "Error");
	EXPECT_EQ(openFailure("PK"), "Error");
}

TEST(ZipFileInfoZip, ArchiveEndingInsideAHeaderThrowsErrorOnceMinizipHasReturned)
{
	const std::string whole = makeZip({{"a.txt", "hello"}});
	const size_t endRecord = whole.rfind(std::string("PK\x05\x06", 4));
	ASSERT_NE(endRecord, std::string::npos);
	// Keeping only the end record's four-byte signature leaves its remaining fields cut off.
	EXPECT_EQ(openFailure(whole.substr(0, endRecord + 4)), "Error");
}

TEST(ZipFileInfoZip, StreamGoingShortDuringAnEntryThrowsErrorAndTheArchiveRecovers)
{
	const std::string text = scriptText(10000, 2);
	ProbeStream in(makeZip({{"a.txt", text}}));
	ZipFileInputStream archive(&in, ZIP);
	// Reads now come back short instead of throwing, so the failure comes from the zip reader
	// itself.
	in.setMode(ProbeStream::SHORT);
	EXPECT_EQ(failureOf([&] { archive.openEntry(0); }), "Error");
	// The failure was not left pending: the next call starts clean.
	in.setMode(ProbeStream::WORKING);
	EXPECT_EQ(entryBytes(archive, 0), text);
}

TEST(ZipFileInfoZip, StreamExceptionReachesTheCallerUnchanged)
{
	const std::string bytes = makeZip({{"a.txt", scriptText(10000, 3)}});
	ProbeStream in(bytes);
	ZipFileInputStream archive(&in, ZIP);
	in.setMode(ProbeStream::THROWING);
	// The probe's own exception arrives unchanged, both when an entry is opened and when the
	// archive is constructed.
	EXPECT_EQ(failureOf([&] { archive.openEntry(0); }), "Probe read failed");

	ProbeStream failing(bytes);
	failing.setMode(ProbeStream::THROWING);
	EXPECT_EQ(failureOf([&] { ZipFileInputStream broken(&failing, ZIP); }), "Probe read failed");
}

TEST(ZipFileInfoZip, DamagedEntriesAreRefused)
{
	const std::string text = scriptText(20000, 4);

	// Stored: the flipped byte inflates fine and only the CRC shows it.
	std::string stored = makeZip({{"a.txt", text}}, "-0");
	// The first 64 bytes of the text locate the stored payload, so the flip lands 1000 bytes into
	// the entry's data.
	const size_t at = stored.find(text.substr(0, 64));
	ASSERT_NE(at, std::string::npos);
	stored[at + 1000] ^= 0x20;
	ByteArrayInputStream storedIn(stored.data(), static_cast<int>(stored.size()));
	ZipFileInputStream storedArchive(&storedIn, ZIP);
	EXPECT_EQ(failureOf([&] { storedArchive.openEntry(0); }), "Error reading archive entry 0. Error -105");

	// Deflated: the stream breaks part-way; the bytes read so far must not pass as the entry.
	std::string deflated = makeZip({{"a.txt", text}}, "-9");
	// Two neighbouring bytes are flipped to break the deflate stream part-way through.
	deflated[60] ^= 0xFF;
	deflated[61] ^= 0xFF;
	ByteArrayInputStream deflatedIn(deflated.data(), static_cast<int>(deflated.size()));
	ZipFileInputStream deflatedArchive(&deflatedIn, ZIP);
	const std::string failure = failureOf([&] { deflatedArchive.openEntry(0); });
	// Only the prefix is compared, because the negative code depends on where inflating breaks.
	EXPECT_EQ(failure.rfind("Error reading archive entry 0. Error -", 0), 0u) << failure;
}

TEST(ZipFileInfoZip, EntryShorterThanItsDeclaredSizeIsRefused)
{
	std::string bytes = makeZip({{"a.txt", scriptText(5000, 5)}}, "-9");
	const size_t central = bytes.find(std::string("PK\x01\x02", 4));
	ASSERT_NE(central, std::string::npos);
	// LOCAL_SIZE_FIELD serves as an absolute offset because the only entry's local header starts
	// at byte 0. Both declared sizes grow by 100 so that they still agree, and the data then runs
	// out 100 bytes early.
	addToLittleEndian32(bytes, LOCAL_SIZE_FIELD, 100);
	addToLittleEndian32(bytes, central + CENTRAL_SIZE_FIELD, 100);
	ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
	ZipFileInputStream archive(&in, ZIP);
	EXPECT_EQ(failureOf([&] { archive.openEntry(0); }), "Error reading archive entry 0. Error -103");
}

TEST(ZipFileInfoZip, EntryAboveTheUnpackLimitIsRefused)
{
	// The limit holds until the end of the test.
	const UnpackLimit limit(40000);
	const std::string bytes = makeZip({{"big.bin", noiseBytes(100000, 6)}, {"small.txt", "small"}});
	ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
	ZipFileInputStream archive(&in, ZIP);
	EXPECT_EQ(failureOf([&] { archive.openEntry(0); }), "Archive entry too large: 100000 bytes (limit 40000)");
	// Refusing the large entry leaves the archive usable, so the small entry still reads.
	EXPECT_EQ(entryBytes(archive, 1), "small");
}
