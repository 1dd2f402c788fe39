// The VX3D container as every reader walks it: header, length check, chunk skipping and its failures.
#include "GameTestSupport.h"
#include "RecordingContext.h"

#include "game/BitmapFont.h"
#include "game/CompoSpriteSet.h"
#include "game/SpriteProvider.h"
#include "game/SpriteSheet.h"
#include "game/TextGroupSet.h"
#include "io/IOException.h"

#include <gtest/gtest.h>

using gametest::ScratchFolder;
using gametest::thrownMessage;

namespace
{

// Checks the VX3D container walk shared by SpriteSheet, BitmapFont, TextGroupSet and
// CompoSpriteSet, using byte streams built with ByteWriter: a magic and a 32-bit length at offset
// 4, followed by tagged, sized chunks. Readers skip chunks with unknown tags or versions, stop
// quietly at a chunk that runs past the end, and report a malformed file when the length exceeds
// the file or a chunk size is negative or too small. Files without the magic are read as the older
// layout, except by composite sets. NoSprites is a provider that never finds a sprite.
struct NoSprites : game::SpriteProvider
{
	game::Sprite* getSprite(const lang::String&) override { return nullptr; }
};

/** A chunked file whose chunks the callback writes. */
template <class Chunks>
vx3d::ByteWriter chunkedFile(Chunks chunks)
{
	// The writer is returned unsaved, so a test can patch bytes before writing the file.
	vx3d::ByteWriter out;
	vx3d::writeFileHeader(out);
	chunks(out);
	vx3d::finishFile(out);
	return out;
}

void oneSpriteChunk(vx3d::ByteWriter& out, int version, const char* spriteName)
{
	// Version, image name, a record count of 1, then one record. Its six fields are x 0, y 0, an 8
	// x 8 size and pivot (4, 4).
	const size_t mark = out.beginChunk("SPRT");
	out.int16(version);
	out.string("sheet.png");
	out.int16(1);
	out.string(spriteName);
	for (int v : {0, 0, 8, 8, 4, 4})
		out.int16(v);
	out.endChunk(mark);
}

void unknownChunk(vx3d::ByteWriter& out)
{
	// The payload is arbitrary. Only the chunk's size matters for skipping it.
	const size_t mark = out.beginChunk("XTRA");
	out.int32(0x12345678);
	out.string("ignored");
	out.endChunk(mark);
}

class Vx3dReaderTest : public ::testing::Test
{
protected:
	ScratchFolder folder;
	gametest::RecordingContext context;
};

TEST_F(Vx3dReaderTest, FileOfMagicAndZeroLengthGivesEmptyResourcesOfEveryKind)
{
	const std::string name = folder.writeBytes("empty.dat", chunkedFile([](vx3d::ByteWriter&) {}));
	const lang::String file(name.c_str());

	// No SPRT chunk means no image and no sprites.
	lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&context, file);
	EXPECT_EQ(nullptr, sheet->getImage());
	EXPECT_EQ(0, sheet->getSprites().size());

	lang::Ptr<game::BitmapFont> font = new game::BitmapFont(&context, file);
	EXPECT_EQ(nullptr, font->getGlyph('A'));
	EXPECT_EQ(0, font->getLeading());
	EXPECT_EQ(0, font->getTracking());
	EXPECT_EQ(0, font->getStringWidth("AB", 0, 2));

	lang::Ptr<game::TextGroupSet> texts = new game::TextGroupSet(file);
	texts->readLanguages();
	EXPECT_EQ(0, texts->getLanguages().size());

	NoSprites provider;
	lang::Ptr<game::CompoSpriteSet> compos = new game::CompoSpriteSet(file, &provider);
	EXPECT_EQ(0, compos->getCompoSprites().size());
	// No reader loaded any image from an empty file.
	EXPECT_TRUE(context.loadedImages.empty());
}

TEST_F(Vx3dReaderTest, UnknownChunksAroundTheReadersChunkAreSkipped)
{
	const std::string name = folder.writeBytes("sheet.dat", chunkedFile([](vx3d::ByteWriter& out) {
		// The unknown chunks on either side of the sprite chunk are passed over.
		unknownChunk(out);
		oneSpriteChunk(out, 1, "hero");
		unknownChunk(out);
	}));
	lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&context, name.c_str());
	ASSERT_NE(nullptr, sheet->getSprites().get("hero").ptr());
	EXPECT_EQ(8, sheet->getSprites().get("hero")->getWidth());
}

TEST_F(Vx3dReaderTest, UnsupportedVersionIsSkippedAndALaterSupportedChunkRead)
{
	const std::string name = folder.writeBytes("sheet.dat", chunkedFile([](vx3d::ByteWriter& out) {
		// The version 2 chunk is skipped whole, including its image name, so only one image is
		// loaded.
		oneSpriteChunk(out, 2, "future");
		oneSpriteChunk(out, 1, "present");
	}));
	lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&context, name.c_str());
	EXPECT_EQ(nullptr, sheet->getSprites().get("future").ptr());
	EXPECT_NE(nullptr, sheet->getSprites().get("present").ptr());
	EXPECT_EQ(1u, context.loadedImages.size());
}

TEST_F(Vx3dReaderTest, LengthOneBeyondTheFileIsMalformedAndAShorterOneAccepted)
{
	vx3d::ByteWriter longer = chunkedFile([](vx3d::ByteWriter& out) { oneSpriteChunk(out, 1, "a"); });
	// size - 8 is the byte count after the magic and the length. One more claims a byte the file
	// does not have.
	longer.patchInt32(4, static_cast<int32_t>(longer.size() - 8 + 1));
	const std::string tooLong = folder.writeBytes("long.dat", longer);
	EXPECT_EQ("Malformed VX3D file: " + tooLong, thrownMessage<io::IOException>([&] {
		lang::Ptr<game::SpriteSheet> s = new game::SpriteSheet(&context, tooLong.c_str());
	}));

	vx3d::ByteWriter shorter = chunkedFile([](vx3d::ByteWriter& out) { oneSpriteChunk(out, 1, "a"); });
	// A length of 0 does not stop the reader from walking the chunks that follow it.
	shorter.patchInt32(4, 0);
	const std::string shortName = folder.writeBytes("short.dat", shorter);
	lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&context, shortName.c_str());
	EXPECT_NE(nullptr, sheet->getSprites().get("a").ptr()) << "bytes beyond the length are still read";
}

TEST_F(Vx3dReaderTest, LengthWithTopBitSetRejectsSheetsButNotTextSets)
{
	vx3d::ByteWriter bytes = chunkedFile([](vx3d::ByteWriter&) {});
	// -1 sets every bit of the length.
	bytes.patchInt32(4, -1);
	const std::string name = folder.writeBytes("negative.dat", bytes);
	EXPECT_EQ("Malformed VX3D file: " + name, thrownMessage<io::IOException>([&] {
		lang::Ptr<game::SpriteSheet> s = new game::SpriteSheet(&context, name.c_str());
	}));
	// The same file passes readLanguages.
	lang::Ptr<game::TextGroupSet> texts = new game::TextGroupSet(name.c_str());
	EXPECT_NO_THROW(texts->readLanguages());
}

TEST_F(Vx3dReaderTest, ChunkReachingPastTheEndEndsTheReadingQuietly)
{
	vx3d::ByteWriter bytes = chunkedFile([](vx3d::ByteWriter& out) {
		oneSpriteChunk(out, 1, "kept");
		out.tag("XTRA");
		// The chunk claims 1000 bytes but only 4 follow, so reading stops and the sprite before it
		// is kept.
		out.int32(1000);
		out.int32(0);
	});
	const std::string name = folder.writeBytes("cut.dat", bytes);
	lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&context, name.c_str());
	EXPECT_NE(nullptr, sheet->getSprites().get("kept").ptr());
}

// A size that would move the reading backwards must neither loop nor read earlier bytes again.
TEST_F(Vx3dReaderTest, NegativeOrTooSmallChunkSizesAreMalformed)
{
	const std::string negative = folder.writeBytes("negative.dat", chunkedFile([](vx3d::ByteWriter& out) {
		out.tag("XTRA");
		// -16 would send the reading back before this chunk.
		out.int32(-16);
		oneSpriteChunk(out, 1, "a");
	}));
	const std::string tooSmall = folder.writeBytes("small.dat", chunkedFile([](vx3d::ByteWriter& out) {
		out.tag("SPRT");
		// A SPRT chunk of size 1 cannot hold the 16-bit field written after it.
		out.int32(1);
		out.int16(7);
		oneSpriteChunk(out, 1, "a");
	}));
	const std::string lowest = folder.writeBytes("lowest.dat", chunkedFile([](vx3d::ByteWriter& out) {
		out.tag("SPRT");
		// The most negative 32-bit size.
		out.int32(INT32_MIN);
		out.int16(7);
	}));
	for (const std::string& name : {negative, tooSmall, lowest})
	{
		EXPECT_EQ("Malformed VX3D file: " + name, thrownMessage<io::IOException>([&] {
			lang::Ptr<game::SpriteSheet> s = new game::SpriteSheet(&context, name.c_str());
		}));
	}
	NoSprites provider;
	// The composite set reader rejects the negative size too.
	EXPECT_EQ("Malformed VX3D file: " + negative, thrownMessage<io::IOException>([&] {
		lang::Ptr<game::CompoSpriteSet> s = new game::CompoSpriteSet(negative.c_str(), &provider);
	}));
}

TEST_F(Vx3dReaderTest, TruncatedFieldsAndBadStringsNameTheMemoryStream)
{
	vx3d::ByteWriter truncated = chunkedFile([](vx3d::ByteWriter& out) {
		const size_t mark = out.beginChunk("SPRT");
		out.int16(1);
		out.string("sheet.png");
		// The reader runs out of data inside the chunk's bytes.
		out.int16(3); // three records announced, none follows
		out.endChunk(mark);
	});
	const std::string cut = folder.writeBytes("cut.dat", truncated);
	// The message names ByteArrayInputStream rather than the file, because the chunk is parsed
	// from memory.
	EXPECT_EQ("Unexpected end of file in ByteArrayInputStream.", thrownMessage<io::IOException>([&] {
		lang::Ptr<game::SpriteSheet> s = new game::SpriteSheet(&context, cut.c_str());
	}));

	vx3d::ByteWriter badString = chunkedFile([](vx3d::ByteWriter& out) {
		const size_t mark = out.beginChunk("SPRT");
		out.int16(1);
		// -2 sits where the image name string is expected.
		out.int16(-2);
		out.endChunk(mark);
	});
	const std::string bad = folder.writeBytes("bad.dat", badString);
	EXPECT_EQ("Invalid UTF-8 data in ByteArrayInputStream.", thrownMessage<io::IOException>([&] {
		lang::Ptr<game::SpriteSheet> s = new game::SpriteSheet(&context, bad.c_str());
	}));
}

TEST_F(Vx3dReaderTest, MissingFileFailsWithTheFileStreamsError)
{
	const std::string name = folder.file("absent.dat");
	const std::string message = thrownMessage<io::IOException>([&] {
		lang::Ptr<game::SpriteSheet> s = new game::SpriteSheet(&context, name.c_str());
	});
	// The message must begin with this text, position 0, and can carry more after it.
	EXPECT_EQ(0u, message.find("Failed to open " + testsupport::shownFileName(name))) << message;
}

TEST_F(Vx3dReaderTest, FilesWithoutMagicAreOlderPayloadsExceptForCompositeSets)
{
	const std::string sheetName = folder.writeDescription("old-sheet.dat", "layout old\n"
																		   "sheet pics/page.png\n"
																		   "sprite star 1 2 3 4 5 6\n");
	// The file has no magic, so it is parsed as the older payload. Its pivot y is 6.
	lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&context, sheetName.c_str());
	game::Sprite* star = sheet->getSprites().get("star");
	ASSERT_NE(nullptr, star);
	EXPECT_EQ(6, star->getPivotY());
	// The image path is resolved from the folder the description file sits in.
	EXPECT_EQ(folder.path() + "/pics/page.png", context.loadedImages.at(0));

	const std::string fontName = folder.writeDescription("old-font.dat", "layout old\n"
																		 "font glyphs.png leading 3 tracking -1\n"
																		 "glyph \"A\" 0 0 10 12 9\n");
	lang::Ptr<game::BitmapFont> font = new game::BitmapFont(&context, fontName.c_str());
	EXPECT_EQ(3, font->getLeading());
	EXPECT_EQ(-1, font->getTracking());
	EXPECT_NE(nullptr, font->getGlyph('A'));

	NoSprites provider;
	// The composite set reader has no older layout, so the same file is malformed for it.
	EXPECT_EQ("Malformed VX3D file: " + sheetName, thrownMessage<io::IOException>([&] {
		lang::Ptr<game::CompoSpriteSet> s = new game::CompoSpriteSet(sheetName.c_str(), &provider);
	}));
}

TEST_F(Vx3dReaderTest, ImageNamesAreRelativeToTheFolderOfTheFile)
{
	const std::string name = folder.writeDescription("levels/one/sheet.dat", "sheet ../shared/page.png\n");
	lang::Ptr<game::SpriteSheet> sheet = new game::SpriteSheet(&context, name.c_str());
	// "../" is resolved against levels/one, giving levels/shared.
	EXPECT_EQ(folder.path() + "/levels/shared/page.png", context.loadedImages.at(0));
}

} // namespace
