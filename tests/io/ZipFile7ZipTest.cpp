// 7z archives through the archive facade: methods and filters, listing, the block cache, damage, limits and threads.
#include "ZipTestArchives.h"

#include "io/ByteArrayInputStream.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFile.h"
#include "io/ZipFileInputStream.h"
#include "lang/Exception.h"
#include "lang/Ptr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

using io::ByteArrayInputStream;
using io::ZipFileInputStream;
using namespace ziptest;

namespace
{

const bool SEVEN_ZIP = false;

/** Where the packed data of a 7z archive starts: right after its signature header. */
const int FIRST_PACKED_BYTE = 32;

std::string openFailure(const std::string& bytes)
{
	ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
	return failureOf([&] { ZipFileInputStream archive(&in, SEVEN_ZIP); });
}

/** Name to content of every listed entry, each read through its listed index. */
std::map<std::string, std::string> unpackAll(const std::string& bytes)
{
	ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
	ZipFileInputStream archive(&in, SEVEN_ZIP);
	std::map<std::string, std::string> entries;
	const std::vector<std::string> names = listedNames(archive);
	for (int i = 0; i < static_cast<int>(names.size()); ++i)
		entries[names[i]] = entryBytes(archive, i);
	return entries;
}

std::map<std::string, std::string> asMap(const Files& files)
{
	return std::map<std::string, std::string>(files.begin(), files.end());
}

} // namespace

TEST(ZipFile7Zip, SingleEntryComesOutAsAnIndependentMemoryStream)
{
	const std::string text = scriptText(5000, 1);
	const std::string bytes = make7z({{"level.lua", text}});

	lang::Ptr<io::ZipEntryInputStream> entry;
	{
		ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
		ZipFileInputStream archive(&in, SEVEN_ZIP);
		EXPECT_EQ(listedNames(archive), std::vector<std::string>{"level.lua"});
		entry = archive.openEntry(0);
	}
	// The archive and its stream are gone; the entry holds its own bytes.
	ASSERT_NE(entry.ptr(), nullptr);
	EXPECT_EQ(entry->available(), static_cast<int>(text.size()));
	EXPECT_STREQ(entry->toString().c_str(), "ByteArrayInputStream");
	EXPECT_EQ(readAll(*entry), text);
}

TEST(ZipFile7Zip, EveryMethodAndFilterUnpacksBothEntriesOfASolidBlock)
{
	const char* methods[] = {
		"-m0=LZMA",
		"-m0=LZMA2",
		"-m0=Copy",
		"-mf=BCJ -m0=LZMA",
		"-mf=ARM -m0=LZMA",
		"-m0=BCJ2 -m1=LZMA:d25 -m2=LZMA:d19 -m3=LZMA:d19 -mb0:1 -mb0s1:2 -mb0s2:3",
	};
	// The second file has x86 call and ARM branch opcodes in it, so the filters have work to undo.
	std::string code = noiseBytes(3000, 7);
	for (int i = 0; i < 3000; i += 50)
	{
		code[i] = static_cast<char>(0xE8);
		code[i + 23] = static_cast<char>(0xEB);
	}
	const Files files = {{"a.lua", scriptText(20000, 2)}, {"b.bin", code}};
	for (const char* method : methods)
	{
		SCOPED_TRACE(method);
		EXPECT_EQ(unpackAll(make7z(files, std::string("-ms=on ") + method)), asMap(files));
	}
}

TEST(ZipFile7Zip, NamesBeyondAsciiArriveAsUtf8)
{
	const Files files = {{"\xC3\xA9t\xC3\xA9.lua", "summer"}, {"\xE6\x97\xA5\xE6\x9C\xAC.lua", "japan"}};
	EXPECT_EQ(unpackAll(make7z(files)), asMap(files));
}

TEST(ZipFile7Zip, EntryIndexIsTheListingIndexWhenTheArchiveHoldsDirectories)
{
	// 7z lists folders as files of their own; they are not listed, so they must not shift the entries.
	const Files files = {
		{"a/inner.lua", "inside a"},
		{"a/b/deeper.lua", "inside b"},
		{"top.lua", "at the top"},
		{"z/last.lua", "inside z"},
	};
	const std::string bytes = makeArchive(files, "7zz a -t7z out.7z a top.lua z", "out.7z");
	ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
	ZipFileInputStream archive(&in, SEVEN_ZIP);
	const std::vector<std::string> names = listedNames(archive);
	ASSERT_EQ(names.size(), files.size());
	const std::map<std::string, std::string> expected = asMap(files);
	for (int i = 0; i < static_cast<int>(names.size()); ++i)
	{
		SCOPED_TRACE(names[i]);
		ASSERT_EQ(expected.count(names[i]), 1u);
		EXPECT_EQ(entryBytes(archive, i), expected.at(names[i]));
	}
}

TEST(ZipFile7Zip, ArchivesWithoutListedEntriesFailOnEveryIndex)
{
	testsupport::ScratchDir dir;
	testsupport::writeFile(dir.file("gone.lua"), "x");
	ASSERT_EQ(testsupport::runIn(dir.path(), "(7zz a -t7z empty.7z gone.lua && 7zz d empty.7z gone.lua)"), 0);
	ASSERT_EQ(testsupport::runIn(dir.path(), "(mkdir folder && 7zz a -t7z folder.7z folder)"), 0);

	for (const char* name : {"empty.7z", "folder.7z"})
	{
		SCOPED_TRACE(name);
		const std::string bytes = testsupport::readFile(dir.file(name));
		ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
		ZipFileInputStream archive(&in, SEVEN_ZIP);
		EXPECT_EQ(failureOf([&] { archive.openEntry(0); }), "Entry index out of bounds! (index: 0, size: 0)");
		EXPECT_EQ(failureOf([&] { archive.openEntry(-1); }), "Entry index out of bounds! (index: -1, size: 0)");
		EXPECT_EQ(failureOf([&] { archive.getEntryName(0); }), "Entry index out of bounds! (index: 0, size: 0)");
	}
}

TEST(ZipFile7Zip, IndexPastTheListingFails)
{
	const std::string bytes = make7z({{"a.lua", "a"}, {"b.lua", "b"}});
	ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
	ZipFileInputStream archive(&in, SEVEN_ZIP);
	EXPECT_EQ(failureOf([&] { archive.openEntry(2); }), "Entry index out of bounds! (index: 2, size: 2)");
}

TEST(ZipFile7Zip, EmptyFileGivesAnEmptyStream)
{
	const Files files = {{"empty.lua", ""}, {"full.lua", "x = 1\n"}};
	EXPECT_EQ(unpackAll(make7z(files)), asMap(files));
}

TEST(ZipFile7Zip, DataThatIsNoArchiveOrIsCutShortIsRefusedAtConstruction)
{
	EXPECT_EQ(openFailure("this is plain text, not an archive at all"), "Error opening 7zip file. Error 17");
	EXPECT_EQ(openFailure(""), "Error opening 7zip file. Error 17");

	const std::string whole = make7z({{"a.lua", scriptText(4000, 3)}});
	for (size_t keep : {size_t(10), size_t(40), whole.size() / 2, whole.size() - 1})
	{
		SCOPED_TRACE(keep);
		const std::string failure = openFailure(whole.substr(0, keep));
		EXPECT_EQ(failure.rfind("Error opening 7zip file. Error ", 0), 0u) << failure;
	}
}

TEST(ZipFile7Zip, EntriesOfOneSolidBlockAreDecodedOnce)
{
	const Files files = {{"a.lua", scriptText(30000, 4)}, {"b.lua", scriptText(30000, 5)}};
	ProbeStream in(make7z(files, "-ms=on -m0=LZMA2"));
	ZipFileInputStream archive(&in, SEVEN_ZIP);
	const std::vector<std::string> names = listedNames(archive);
	ASSERT_EQ(names.size(), 2u);

	const int beforeFirst = in.reads();
	EXPECT_EQ(entryBytes(archive, 0), asMap(files).at(names[0]));
	const int afterFirst = in.reads();
	EXPECT_GT(afterFirst, beforeFirst);
	EXPECT_EQ(entryBytes(archive, 1), asMap(files).at(names[1]));
	EXPECT_EQ(entryBytes(archive, 0), asMap(files).at(names[0]));
	EXPECT_EQ(in.reads(), afterFirst);
}

TEST(ZipFile7Zip, DamagedEntryIsRefusedEveryTimeItIsOpened)
{
	// Stored data: the flipped byte passes the decoder and only the entry's CRC shows it.
	std::string stored = make7z({{"level.lua", scriptText(2000, 6)}}, "-m0=Copy");
	stored[FIRST_PACKED_BYTE + 100] ^= 0x20;
	ByteArrayInputStream in(stored.data(), static_cast<int>(stored.size()));
	ZipFileInputStream archive(&in, SEVEN_ZIP);
	EXPECT_EQ(failureOf([&] { archive.openEntry(0); }), "Error reading archive entry 0. Error 3");
	// The block that failed is not kept as if it were good.
	EXPECT_EQ(failureOf([&] { archive.openEntry(0); }), "Error reading archive entry 0. Error 3");
}

TEST(ZipFile7Zip, DamageInCompressedDataIsRefused)
{
	const std::string whole = make7z({{"level.lua", scriptText(20000, 7)}}, "-m0=LZMA2");
	for (int at : {FIRST_PACKED_BYTE + 10, FIRST_PACKED_BYTE + 500})
	{
		SCOPED_TRACE(at);
		std::string damaged = whole;
		damaged[at] ^= 0x55;
		ByteArrayInputStream in(damaged.data(), static_cast<int>(damaged.size()));
		ZipFileInputStream archive(&in, SEVEN_ZIP);
		const std::string failure = failureOf([&] { archive.openEntry(0); });
		EXPECT_EQ(failure.rfind("Error reading archive entry 0. Error ", 0), 0u) << failure;
	}
}

TEST(ZipFile7Zip, StreamFailureBecomesTheReadErrorAndLeavesNothingBehind)
{
	const std::string text = scriptText(3000, 8);
	ProbeStream in(make7z({{"a.lua", text}}));
	ZipFileInputStream archive(&in, SEVEN_ZIP);
	in.setMode(ProbeStream::THROWING);
	EXPECT_EQ(failureOf([&] { archive.openEntry(0); }), "Error reading archive entry 0. Error 8");
	// Nothing of the failed decode is kept: once the stream works again, the entry unpacks whole.
	in.setMode(ProbeStream::WORKING);
	EXPECT_EQ(entryBytes(archive, 0), text);

	ProbeStream failing(make7z({{"a.lua", "a"}}));
	failing.setMode(ProbeStream::THROWING);
	EXPECT_EQ(failureOf([&] { ZipFileInputStream broken(&failing, SEVEN_ZIP); }),
		"Error opening 7zip file. Error 8");
}

TEST(ZipFile7Zip, BlockAboveTheUnpackLimitIsRefusedBeforeItIsRead)
{
	const UnpackLimit limit(40000);
	const Files files = {{"big.bin", noiseBytes(100000, 9)}, {"small.lua", "print(1)"}};
	ProbeStream in(make7z(files, "-ms=off"));
	ZipFileInputStream archive(&in, SEVEN_ZIP);
	const std::vector<std::string> names = listedNames(archive);
	ASSERT_EQ(names.size(), 2u);
	const int big = names[0] == "big.bin" ? 0 : 1;

	const int readsBefore = in.reads();
	EXPECT_EQ(failureOf([&] { archive.openEntry(big); }), "Archive entry too large: 100000 bytes (limit 40000)");
	EXPECT_EQ(in.reads(), readsBefore);
	EXPECT_EQ(entryBytes(archive, 1 - big), "print(1)");
}

TEST(ZipFile7Zip, SolidBlockIsMeasuredWholeAgainstTheLimit)
{
	// Each file is small, but reading either means unpacking the whole block.
	const UnpackLimit limit(40000);
	const std::string bytes = make7z({{"a.lua", scriptText(30000, 10)}, {"b.lua", scriptText(30000, 11)}}, "-ms=on");
	ByteArrayInputStream in(bytes.data(), static_cast<int>(bytes.size()));
	ZipFileInputStream archive(&in, SEVEN_ZIP);
	EXPECT_EQ(failureOf([&] { archive.openEntry(0); }), "Archive entry too large: 60000 bytes (limit 40000)");
}

namespace
{

/** Bytes of the signature header: signature, version, its CRC, then the next header's offset, size and CRC. */
const int START_HEADER_BYTES = 32;
const int START_HEADER_CRC_AT = 8;
const int NEXT_HEADER_OFFSET_AT = 12;
const int NEXT_HEADER_SIZE_AT = 20;
const int NEXT_HEADER_CRC_AT = 28;
/** The header's marker before the unpacked size of every coder of every block. */
const unsigned char CODERS_UNPACK_SIZE = 0x0C;

uint32_t crc32Of(const std::string& bytes, size_t from, size_t count)
{
	uint32_t crc = 0xFFFFFFFFu;
	for (size_t i = from; i < from + count; ++i)
	{
		crc ^= static_cast<unsigned char>(bytes[i]);
		for (int bit = 0; bit < 8; ++bit)
			crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
	}
	return ~crc;
}

uint64_t littleEndian(const std::string& bytes, size_t at, int count)
{
	uint64_t value = 0;
	for (int i = count - 1; i >= 0; --i)
		value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
	return value;
}

void putLittleEndian(std::string& bytes, size_t at, uint64_t value, int count)
{
	for (int i = 0; i < count; ++i)
		bytes[at + i] = static_cast<char>(value >> (8 * i));
}

/** Reads one of the header's variable-length numbers at `at` and moves past it. */
uint64_t headerNumber(const std::string& header, size_t& at)
{
	const unsigned first = static_cast<unsigned char>(header[at++]);
	int extra = 0;
	for (unsigned mask = 0x80; extra < 8 && (first & mask); mask >>= 1)
		++extra;
	const uint64_t high = extra < 7 ? (first & ((0x80u >> extra) - 1)) : 0;
	const uint64_t low = littleEndian(header, at, extra);
	at += extra;
	return (high << (8 * extra)) | low;
}

/**
 * The archive of one BCJ2-filtered file, written with its header unpacked,
 * with the unpacked size of the filter's first side stream replaced by
 * `claimed`; the header's and the signature header's CRCs are made to match,
 * so only the claim is false.
 */
std::string withClaimedSideStream(const std::string& archive, int fileSize, uint64_t claimed)
{
	const size_t headerAt = START_HEADER_BYTES + littleEndian(archive, NEXT_HEADER_OFFSET_AT, 8);
	std::string header = archive.substr(headerAt, littleEndian(archive, NEXT_HEADER_SIZE_AT, 8));
	// The four coders of the block: two side streams, the main stream and the filter's output, the file.
	for (size_t marker = 0; marker < header.size(); ++marker)
	{
		if (static_cast<unsigned char>(header[marker]) != CODERS_UNPACK_SIZE)
			continue;
		size_t at = marker + 1;
		uint64_t sizes[4];
		for (uint64_t& size : sizes)
			size = at < header.size() ? headerNumber(header, at) : 0;
		if (at > header.size() || sizes[3] != static_cast<uint64_t>(fileSize) || sizes[2] > sizes[3])
			continue;
		size_t firstEnd = marker + 1;
		headerNumber(header, firstEnd);
		std::string number(9, '\xFF');
		putLittleEndian(number, 1, claimed, 8);
		header.replace(marker + 1, firstEnd - marker - 1, number);

		std::string forged = archive.substr(0, headerAt) + header;
		putLittleEndian(forged, NEXT_HEADER_SIZE_AT, header.size(), 8);
		putLittleEndian(forged, NEXT_HEADER_CRC_AT, crc32Of(forged, headerAt, header.size()), 4);
		putLittleEndian(forged, START_HEADER_CRC_AT,
			crc32Of(forged, NEXT_HEADER_OFFSET_AT, START_HEADER_BYTES - NEXT_HEADER_OFFSET_AT), 4);
		return forged;
	}
	ADD_FAILURE() << "no coder sizes in the header";
	return archive;
}

} // namespace

TEST(ZipFile7Zip, FilterSideStreamClaimingMoreThanTheLimitIsNeverAllocated)
{
	const int fileBytes = 30000;
	std::string code = noiseBytes(fileBytes, 14);
	for (int i = 0; i + 23 < fileBytes; i += 50)
		code[i] = static_cast<char>(0xE8);
	const std::string archive = make7z({{"b.bin", code}},
		"-mhc=off -m0=BCJ2 -m1=LZMA:d19 -m2=LZMA:d19 -m3=LZMA:d19 -mb0:1 -mb0s1:2 -mb0s2:3");
	const UnpackLimit limit(40000);
	{
		// The untouched archive unpacks within the limit.
		ByteArrayInputStream in(archive.data(), static_cast<int>(archive.size()));
		ZipFileInputStream reader(&in, SEVEN_ZIP);
		EXPECT_EQ(entryBytes(reader, 0), code);
	}

	// The block itself still claims 30000 bytes, but one of its side streams claims more than the limit:
	// the SDK would reserve that much before decoding anything. It gets the memory error instead.
	const std::string forged = withClaimedSideStream(archive, fileBytes, 100000);
	ByteArrayInputStream in(forged.data(), static_cast<int>(forged.size()));
	ZipFileInputStream reader(&in, SEVEN_ZIP);
	EXPECT_EQ(failureOf([&] { reader.openEntry(0); }), "Error reading archive entry 0. Error 2");
}

TEST(ZipFile7Zip, HeaderAboveTheUnpackLimitFailsToOpen)
{
	Files files;
	const std::string longName(60, 'n');
	for (int i = 0; i < 300; ++i)
		files.push_back({longName + std::to_string(i), "x"});
	testsupport::ScratchDir dir;
	for (const auto& file : files)
		testsupport::writeFile(dir.file(file.first), file.second);
	ASSERT_EQ(testsupport::runIn(dir.path(), "7zz a -t7z out.7z 'n*'"), 0);
	const std::string bytes = testsupport::readFile(dir.file("out.7z"));

	{
		// The names alone unpack to over 36,000 bytes of header.
		const UnpackLimit limit(30000);
		EXPECT_EQ(openFailure(bytes), "Error opening 7zip file. Error 2");
	}
	EXPECT_EQ(unpackAll(bytes).size(), files.size());
}

TEST(ZipFile7Zip, ArchivesOpenAndUnpackOnSeveralThreadsAtOnce)
{
	const Files files = {{"a.lua", scriptText(40000, 12)}, {"b.lua", scriptText(40000, 13)}};
	const std::string bytes = make7z(files, "-ms=on -m0=LZMA2");
	const std::map<std::string, std::string> expected = asMap(files);
	const int threads = 4;
	const int rounds = 5;
	std::atomic<int> good(0);
	std::vector<std::thread> workers;
	for (int t = 0; t < threads; ++t)
		workers.emplace_back([&] {
			for (int round = 0; round < rounds; ++round)
			{
				try
				{
					if (unpackAll(bytes) == expected)
						++good;
				}
				catch (const lang::Exception&)
				{
				}
			}
		});
	for (std::thread& worker : workers)
		worker.join();
	EXPECT_EQ(good.load(), threads * rounds);
}
