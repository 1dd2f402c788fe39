// The 7z decoder built from the source package lists and extracts archives made by the 7zip tool.
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <cstring>

#include "7z.h"
#include "7zAlloc.h"
#include "7zCrc.h"

namespace {

// An in-memory seekable stream for the decoder.
struct MemoryStream {
    ISeekInStream vt;
    const std::string* data;
    size_t pos;
};

// Copies at most the bytes left after pos and reports the count back through size, so a read at
// the end returns SZ_OK with size 0.
SRes memoryRead(ISeekInStreamPtr p, void* buf, size_t* size) {
    auto* s = reinterpret_cast<MemoryStream*>(const_cast<ISeekInStream*>(p));
    size_t n = std::min(*size, s->data->size() - s->pos);
    std::memcpy(buf, s->data->data() + s->pos, n);
    s->pos += n;
    *size = n;
    return SZ_OK;
}

SRes memorySeek(ISeekInStreamPtr p, Int64* pos, ESzSeek origin) {
    auto* s = reinterpret_cast<MemoryStream*>(const_cast<ISeekInStream*>(p));
    // The new position is the origin's base plus the offset: on 100 bytes of data, SZ_SEEK_END
    // with an offset of -4 gives 96, which is also written back into pos.
    Int64 base = origin == SZ_SEEK_SET ? 0 : origin == SZ_SEEK_CUR ? Int64(s->pos) : Int64(s->data->size());
    s->pos = size_t(base + *pos);
    *pos = Int64(s->pos);
    return SZ_OK;
}

// The first call, given no buffer, sizes the vector and the second fills it. Zero units are
// dropped and every other unit is cut to its low byte, so only ASCII names come out intact.
std::string nameOf(const CSzArEx& db, size_t index) {
    std::vector<UInt16> utf16(SzArEx_GetFileNameUtf16(&db, index, nullptr));
    SzArEx_GetFileNameUtf16(&db, index, utf16.data());
    std::string name;
    for (UInt16 c : utf16)
        if (c) name += char(c);
    return name;
}

struct Listing {
    std::vector<std::string> names;
    std::vector<std::string> contents;
};

// Returns the names and contents of every file in archive order, with directories skipped, so
// names[i] and contents[i] belong together.
Listing extractAll(const std::string& archive) {
    static const ISzAlloc alloc = {SzAlloc, SzFree};
    static const ISzAlloc allocTemp = {SzAllocTemp, SzFreeTemp};
    // The CRC table has to exist before the archive is opened, since the decoder checks the
    // archive's checksums with it.
    CrcGenerateTable();
    MemoryStream mem{{memoryRead, memorySeek}, &archive, 0};
    CLookToRead2 look;
    LookToRead2_CreateVTable(&look, False);
    std::vector<Byte> lookBuf(1 << 14);
    look.buf = lookBuf.data();
    look.bufSize = lookBuf.size();
    look.realStream = &mem.vt;
    // Run only after buf, bufSize and realStream are set, since it resets the lookahead over them.
    LookToRead2_INIT(&look);

    CSzArEx db;
    SzArEx_Init(&db);
    Listing out;
    EXPECT_EQ(SzArEx_Open(&db, &look.vt, &alloc, &allocTemp), SZ_OK);
    // This marks no decoded block as held yet. SzArEx_Extract keeps outBuffer across calls,
    // reusing it for files of the same block, and offset and size place each file inside it.
    UInt32 blockIndex = 0xFFFFFFFF;
    Byte* outBuffer = nullptr;
    size_t outBufferSize = 0;
    for (UInt32 i = 0; i < db.NumFiles; ++i) {
        if (SzArEx_IsDir(&db, i)) continue;
        size_t offset = 0, size = 0;
        EXPECT_EQ(SzArEx_Extract(&db, &look.vt, i, &blockIndex, &outBuffer, &outBufferSize, &offset, &size,
                                 &alloc, &allocTemp),
                  SZ_OK);
        out.names.push_back(nameOf(db, i));
        // The contents are copied at once, since the next extract may replace outBuffer.
        out.contents.emplace_back(reinterpret_cast<char*>(outBuffer) + offset, size);
    }
    // Freed once, after the loop, with the allocator that extraction used.
    ISzAlloc_Free(&alloc, outBuffer);
    SzArEx_Free(&db, &alloc);
    return out;
}

} // namespace

TEST(LzmaBuild, ExtractsArchivesOfEachMethodMadeByThe7zipTool) {
    const char* methods[] = {"-m0=LZMA2", "-m0=LZMA", "-m0=Copy", "-mf=ARM -m0=LZMA",
                             "-m0=BCJ2 -m1=LZMA:d25 -m2=LZMA:d19 -m3=LZMA:d19 -mb0:1 -mb0s1:2 -mb0s2:3"};
    testsupport::ScratchDir dir;
    testsupport::writeFile(dir.file("a.lua"), "print('first entry')\n");
    testsupport::writeFile(dir.file("b.lua"), std::string(3000, 'x') + "\n");
    for (const char* method : methods) {
        SCOPED_TRACE(method);
        std::string args = std::string("7zz a -t7z ") + method + " out.7z a.lua b.lua";
        // The old archive is removed first, so that "7zz a" does not add to the previous method's
        // archive.
        ASSERT_EQ(testsupport::runIn(dir.path(), "rm -f out.7z && " + args), 0);
        Listing listing = extractAll(testsupport::readFile(dir.file("out.7z")));
        ASSERT_EQ(listing.names.size(), 2u);
        EXPECT_EQ(listing.names[0], "a.lua");
        EXPECT_EQ(listing.contents[0], "print('first entry')\n");
        EXPECT_EQ(listing.names[1], "b.lua");
        EXPECT_EQ(listing.contents[1], std::string(3000, 'x') + "\n");
    }
}
