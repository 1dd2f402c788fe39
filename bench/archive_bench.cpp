// Opening a 2 MB solid 7z archive of script text and reading every entry: the engine's archive facade beside the LZMA SDK used directly.
#include "io/ByteArrayInputStream.h"
#include "io/ZipEntryInputStream.h"
#include "io/ZipFileInputStream.h"
#include "lang/Ptr.h"

#include "7z.h"
#include "7zAlloc.h"
#include "7zCrc.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Thirty-two entries of 64 KiB each, 2 MiB of text in all; both benchmarks report exactly this
// many bytes processed per iteration.
constexpr int ENTRY_COUNT = 32;
constexpr int ENTRY_BYTES = 64 * 1024;
// Size of the lookahead buffer through which the SDK's look-to-read stream pulls the archive.
constexpr int LOOK_BUFFER_SIZE = 16384;

/** Script-like text: local assignments, calls and tables, varied enough not to collapse to nothing. */
std::string scriptText(int bytes, int seed)
{
	std::string text;
	char line[160];
	for (int i = 0; static_cast<int>(text.size()) < bytes; ++i)
	{
		// Each entry's seed shifts every value, so no two entries repeat; for example, i = 1 with
		// seed 0 gives v = 7919.
		const int v = (i * 7919 + seed * 104729) % 100003;
		switch (i % 4)
		{
		case 0: snprintf(line, sizeof(line), "local block%d = { x = %d, y = %d, kind = \"wood\" }\n", i, v % 480, v % 320); break;
		case 1: snprintf(line, sizeof(line), "addBody(block%d, %d.%d, %s)\n", i - 1, v % 90, v % 10, v % 2 ? "true" : "false"); break;
		case 2: snprintf(line, sizeof(line), "if score > %d then setStars(%d) end\n", v, v % 4); break;
		default: snprintf(line, sizeof(line), "-- level part %d, seed %d\n", i, v); break;
		}
		text += line;
	}
	// Trims the last line so that every entry is exactly `bytes` long, which the bytes-processed
	// figures count on.
	text.resize(bytes);
	return text;
}

/** The archive's bytes, made once with the 7zip tool in a scratch folder. */
const std::string& archiveBytes()
{
	// The function-local static builds the archive once per process, and both benchmarks read the
	// same bytes; -ms=on makes the archive solid, one compressed block for all entries.
	static const std::string bytes = [] {
		char pattern[] = "/tmp/archive-bench-XXXXXX";
		const std::string dir = mkdtemp(pattern) ? pattern : "";
		std::string command = "cd '" + dir + "' && 7zz a -t7z -ms=on -m0=LZMA2 bench.7z";
		for (int i = 0; i < ENTRY_COUNT; ++i)
		{
			const std::string name = "level" + std::to_string(i) + ".lua";
			std::ofstream(dir + "/" + name, std::ios::binary) << scriptText(ENTRY_BYTES, i);
			command += " " + name;
		}
		if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
			fprintf(stderr, "7zz failed\n");
		std::ifstream in(dir + "/bench.7z", std::ios::binary);
		const std::string archive((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		// The folder is removed once the archive is in memory, so the timed loops touch no files.
		std::system(("rm -rf '" + dir + "'").c_str());
		return archive;
	}();
	return bytes;
}

void BM_EngineFacade(benchmark::State& state)
{
	const std::string& archive = archiveBytes();
	// The stream is built once; each iteration seeks it back to byte 0 so the facade reopens the
	// archive from its start.
	io::ByteArrayInputStream in(archive.data(), static_cast<int>(archive.size()));
	std::vector<char> sink(ENTRY_BYTES);
	for (auto _ : state)
	{
		in.seek(0, io::InputStream::SEEK_FROM_BEGIN);
		io::ZipFileInputStream zip(&in, false);
		for (int i = 0; i < ENTRY_COUNT; ++i)
		{
			lang::Ptr<io::ZipEntryInputStream> entry = zip.openEntry(i);
			// The entry's size; the sink grows only when an entry is larger, so later passes
			// allocate nothing.
			const int size = entry->available();
			if (static_cast<int>(sink.size()) < size)
				sink.resize(size);
			entry->read(sink.data(), size);
			benchmark::DoNotOptimize(sink.data());
		}
	}
	state.SetBytesProcessed(state.iterations() * int64_t(ENTRY_COUNT) * ENTRY_BYTES);
}

/** The SDK's seekable stream over bytes in memory. */
struct MemoryStream
{
	ISeekInStream vt;
	const std::string* data;
	size_t pos;
};

SRes memoryRead(ISeekInStreamPtr p, void* buf, size_t* size)
{
	// The cast works because vt is the first member of MemoryStream and the SDK is handed &mem.vt.
	MemoryStream* s = reinterpret_cast<MemoryStream*>(const_cast<ISeekInStream*>(p));
	// Clamps the read to what remains, and to 0 past the end; for example, with 100 bytes, pos 90
	// and a request for 16, it copies 10.
	const size_t n = std::min(*size, s->data->size() - std::min(s->pos, s->data->size()));
	memcpy(buf, s->data->data() + s->pos, n);
	s->pos += n;
	*size = n;
	return SZ_OK;
}

SRes memorySeek(ISeekInStreamPtr p, Int64* pos, ESzSeek origin)
{
	MemoryStream* s = reinterpret_cast<MemoryStream*>(const_cast<ISeekInStream*>(p));
	// The new position is the base chosen by origin plus the offset; reads clamp any position
	// beyond the end.
	const Int64 base = origin == SZ_SEEK_SET ? 0 : origin == SZ_SEEK_CUR ? Int64(s->pos) : Int64(s->data->size());
	s->pos = size_t(base + *pos);
	*pos = Int64(s->pos);
	return SZ_OK;
}

void BM_DirectSdk(benchmark::State& state)
{
	static const ISzAlloc alloc = {SzAlloc, SzFree};
	static const ISzAlloc allocTemp = {SzAllocTemp, SzFreeTemp};
	const std::string& archive = archiveBytes();
	// The SDK checks entries against CRCs computed with this table, so it is filled before any
	// archive is opened.
	CrcGenerateTable();
	std::vector<Byte> lookBuf(LOOK_BUFFER_SIZE);
	std::vector<char> sink(ENTRY_BYTES);
	for (auto _ : state)
	{
		// A fresh stream and lookahead each iteration, so the archive is reopened from byte 0, as
		// the facade does.
		MemoryStream mem{{memoryRead, memorySeek}, &archive, 0};
		CLookToRead2 look;
		LookToRead2_CreateVTable(&look, False);
		look.buf = lookBuf.data();
		look.bufSize = lookBuf.size();
		look.realStream = &mem.vt;
		LookToRead2_INIT(&look);

		CSzArEx db;
		SzArEx_Init(&db);
		if (SzArEx_Open(&db, &look.vt, &alloc, &allocTemp) != SZ_OK)
			state.SkipWithError("open failed");
		// 0xFFFFFFFF means no block is decoded yet; SzArEx_Extract keeps outBuffer between calls
		// and decodes only when an entry lies in another block, so the solid archive is unpacked
		// once per pass and each entry is copied from outBuffer at its offset.
		UInt32 blockIndex = 0xFFFFFFFF;
		Byte* outBuffer = nullptr;
		size_t outBufferSize = 0;
		for (UInt32 i = 0; i < db.NumFiles; ++i)
		{
			if (SzArEx_IsDir(&db, i))
				continue;
			size_t offset = 0;
			size_t size = 0;
			if (SzArEx_Extract(&db, &look.vt, i, &blockIndex, &outBuffer, &outBufferSize, &offset, &size, &alloc,
					&allocTemp) != SZ_OK)
				state.SkipWithError("extract failed");
			if (sink.size() < size)
				sink.resize(size);
			memcpy(sink.data(), outBuffer + offset, size);
			benchmark::DoNotOptimize(sink.data());
		}
		// Freed once after all entries, because every extract call reuses the same buffer.
		ISzAlloc_Free(&alloc, outBuffer);
		SzArEx_Free(&db, &alloc);
	}
	// The same byte count as the facade, so the two rates compare directly.
	state.SetBytesProcessed(state.iterations() * int64_t(ENTRY_COUNT) * ENTRY_BYTES);
}

} // namespace

BENCHMARK(BM_EngineFacade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectSdk)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
