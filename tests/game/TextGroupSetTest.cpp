// Localised text groups: languages, loading and releasing per language, lookups, both file layouts.
#include "GameTestSupport.h"

#include "game/TextGroupSet.h"
#include "io/IOException.h"
#include "lang/Exception.h"

#include <gtest/gtest.h>

using gametest::ScratchFolder;
using gametest::thrownMessage;

namespace
{

// Checks game::TextGroupSet over both file layouts: description files, and chunk streams assembled
// by hand with ByteWriter. readLanguages must run before load can find any language. load("ALL")
// loads every listed language, get throws different messages for listed-but-unloaded and unlisted
// languages, and release drops a loaded group. The hand-built files probe the chunk reader: LIDS
// must come before TXGP, sub-chunks are read to the end of the file, and negative sizes, lengths
// or offsets are malformed. TEXTS lists en and de, with one quoted and one bare string.
const char* const TEXTS = "text\n"
						  "languages en de\n"
						  "string title \"Hello\" \"Hallo\"\n"
						  "string quit Quit Ende\n";

class TextGroupSetTest : public ::testing::Test
{
protected:
	ScratchFolder folder;

	// readLanguages can be skipped so that a test can call load before the language list is known.
	lang::Ptr<game::TextGroupSet> open(const std::string& description, bool readLanguages = true)
	{
		const std::string name = folder.writeDescription("texts.dat", description);
		lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(name.c_str());
		if (readLanguages)
			set->readLanguages();
		return set;
	}

	// The group's string is copied into a std::string for comparison.
	static std::string text(game::TextGroup* group, const char* id) { return group->get(id).c_str(); }
};

TEST_F(TextGroupSetTest, LoadingAllLoadsEveryLanguageAndReturnsTheFirst)
{
	lang::Ptr<game::TextGroupSet> set = open(TEXTS);
	ASSERT_EQ(2, set->getLanguages().size());
	// "ALL" loads en and de, and returns the group of the first listed language.
	game::TextGroup* en = set->load("ALL");
	ASSERT_NE(nullptr, en);
	EXPECT_EQ("Hello", text(en, "title"));
	EXPECT_EQ(en, set->get("en"));
	EXPECT_EQ("Hallo", text(set->get("de"), "title"));
	EXPECT_EQ("Ende", text(set->get("de"), "quit"));
}

TEST_F(TextGroupSetTest, UnknownIdShowsAsItsOwnNameAndStaysInTheGroup)
{
	lang::Ptr<game::TextGroupSet> set = open(TEXTS);
	game::TextGroup* de = set->load("de");
	const int before = de->size();
	// An unknown id comes back as its own name and is also added to the group, so the size grows
	// by one.
	EXPECT_EQ("no_such_id", text(de, "no_such_id"));
	EXPECT_EQ(before + 1, de->size());
}

TEST_F(TextGroupSetTest, GetTellsUnloadedFromAbsentLanguages)
{
	lang::Ptr<game::TextGroupSet> set = open(TEXTS);
	EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"de\"",
		thrownMessage<lang::Exception>([&] { set->get("de"); }));
	set->load("de");
	// After a release, get gives the not-loaded message again, not the absent one.
	set->release("de");
	EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"de\"",
		thrownMessage<lang::Exception>([&] { set->get("de"); }));
	EXPECT_EQ("Trying to get TextGroup for language not present in data file. Language: \"fr\"",
		thrownMessage<lang::Exception>([&] { set->get("fr"); }));
}

TEST_F(TextGroupSetTest, LoadBeforeTheLanguageListIsReadFindsNoLanguage)
{
	lang::Ptr<game::TextGroupSet> set = open(TEXTS, false);
	// Without readLanguages no language is listed, so load throws and "ALL" yields null.
	EXPECT_EQ("Trying to load TextGroup for language not present in data file. Language: \"en\"",
		thrownMessage<lang::Exception>([&] { set->load("en"); }));
	EXPECT_EQ(nullptr, set->load("ALL"));
}

TEST_F(TextGroupSetTest, ReleaseRules)
{
	lang::Ptr<game::TextGroupSet> set = open(TEXTS);
	// Releasing "ALL", or a listed language that is not loaded, is allowed. An unlisted language
	// throws.
	EXPECT_NO_THROW(set->release("ALL"));
	EXPECT_NO_THROW(set->release("en")) << "a listed language that is not loaded";
	EXPECT_EQ("Trying to release TextGroup for language not present in data file. Language: \"fr\"",
		thrownMessage<lang::Exception>([&] { set->release("fr"); }));
	set->load("ALL");
	set->release("ALL");
	EXPECT_THROW(set->get("en"), lang::Exception);
}

TEST_F(TextGroupSetTest, LanguageIdsAreCaseSensitiveAndOnlyCapitalAllIsTheKeyword)
{
	// Only the exact word "ALL" loads everything, so "all" is an ordinary language here and loads
	// only itself.
	lang::Ptr<game::TextGroupSet> set = open("text\nlanguages all en\nstring t lower upper-en\n");
	game::TextGroup* all = set->load("all");
	ASSERT_NE(nullptr, all);
	EXPECT_EQ("lower", text(all, "t"));
	EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"en\"",
		thrownMessage<lang::Exception>([&] { set->get("en"); }));
	// "EN" is not listed, since language ids are case-sensitive.
	EXPECT_THROW(set->load("EN"), lang::Exception);
}

TEST_F(TextGroupSetTest, LanguageWithoutItsGroupLoadsAsNullAndStoresNothing)
{
	vx3d::TextDesc desc;
	desc.languages = {"en", "de", "fr"};
	desc.ids = {"a"};
	// The file holds only one group of texts, so only the first language, en, gets one.
	desc.texts = {{"A"}};
	vx3d::ByteWriter out;
	vx3d::writeFileHeader(out);
	vx3d::writeChunk(out, desc);
	vx3d::finishFile(out);
	const std::string name = folder.writeBytes("partial.dat", out);
	lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(name.c_str());
	set->readLanguages();
	EXPECT_NE(nullptr, set->load("en"));
	// fr has no group, so load returns null and get still reports fr as not loaded.
	EXPECT_EQ(nullptr, set->load("fr"));
	EXPECT_EQ("Trying to get TextGroup for language which is not loaded. Language: \"fr\"",
		thrownMessage<lang::Exception>([&] { set->get("fr"); }));
}

/** A "TEXT" chunk whose sub-chunks the callback writes. */
template <class Body>
std::string textFile(const ScratchFolder& folder, const std::string& name, Body body)
{
	vx3d::ByteWriter out;
	vx3d::writeFileHeader(out);
	// The TEXT chunk's size is filled in by endChunk once the body is written.
	const size_t mark = out.beginChunk("TEXT");
	out.int16(1);
	body(out);
	out.endChunk(mark);
	vx3d::finishFile(out);
	return folder.writeBytes(name, out);
}

void languages(vx3d::ByteWriter& out, std::initializer_list<const char*> ids, const char* tag = "LDAT")
{
	const size_t mark = out.beginChunk(tag);
	// A 16-bit count followed by the ids. The same shape serves both the language list and, tagged
	// "LIDS", the id list.
	out.int16(static_cast<int>(ids.size()));
	for (const char* id : ids)
		out.string(id);
	out.endChunk(mark);
}

void group(vx3d::ByteWriter& out, std::initializer_list<const char*> texts)
{
	// One string per id, with no count in front.
	const size_t mark = out.beginChunk("TXGP");
	for (const char* t : texts)
		out.string(t);
	out.endChunk(mark);
}

TEST_F(TextGroupSetTest, GroupBeforeAnyIdsIsAnError)
{
	// This file has a group but no LIDS chunk at all.
	const std::string first = textFile(folder, "first.dat", [](vx3d::ByteWriter& out) {
		languages(out, {"en"});
		group(out, {"x"});
	});
	// This one has a LIDS chunk with zero ids, which counts as missing, so an empty group fails in
	// the same way.
	const std::string empty = textFile(folder, "empty.dat", [](vx3d::ByteWriter& out) {
		languages(out, {"en"});
		languages(out, {}, "LIDS");
		group(out, {});
	});
	for (const std::string& name : {first, empty})
	{
		lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(name.c_str());
		set->readLanguages();
		EXPECT_EQ("Missing LIDS chunk before TXGP chunk in file " + name,
			thrownMessage<io::IOException>([&] { set->load("en"); }));
		// The failed load leaves en unloaded.
		EXPECT_THROW(set->get("en"), lang::Exception) << "a failed load stores nothing";
	}
}

TEST_F(TextGroupSetTest, SubChunksRunToTheEndOfTheFileAndTheLastLanguageListWins)
{
	vx3d::ByteWriter out;
	vx3d::writeFileHeader(out);
	size_t mark = out.beginChunk("TEXT");
	out.int16(1);
	// The list xx is replaced by the later en, de list, since the last language list wins.
	languages(out, {"xx"});
	languages(out, {"a", "b"}, "LIDS");
	out.endChunk(mark);
	// Outside the "TEXT" chunk, but still read as its sub-chunks.
	group(out, {"first-a", "first-b"});
	mark = out.beginChunk("JUNK");
	out.int32(7);
	out.endChunk(mark);
	group(out, {"second-a", "second-b"});
	languages(out, {"en", "de"});
	vx3d::finishFile(out);
	const std::string name = folder.writeBytes("loose.dat", out);

	lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(name.c_str());
	set->readLanguages();
	ASSERT_EQ(2, set->getLanguages().size());
	EXPECT_EQ(lang::String("en"), set->getLanguages()[0]);
	// de takes the second group, and id b is its second string, second-b.
	EXPECT_EQ("second-b", text(set->load("de"), "b"));
}

TEST_F(TextGroupSetTest, NegativeSubChunkSizeIsMalformed)
{
	const std::string name = textFile(folder, "negative.dat", [](vx3d::ByteWriter& out) {
		languages(out, {"en", "de"});
		languages(out, {"a"}, "LIDS");
		out.tag("TXGP");
		// The TXGP size -4 is caught while readLanguages walks the sub-chunks, before any load
		// happens.
		out.int32(-4);
		out.string("A");
	});
	lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(name.c_str());
	EXPECT_EQ("Malformed VX3D file: " + name, thrownMessage<io::IOException>([&] { set->readLanguages(); }));
}

TEST_F(TextGroupSetTest, OlderLayoutReadsLanguagesAndEachLanguagesTexts)
{
	// The extra string has an empty id and empty texts.
	lang::Ptr<game::TextGroupSet> set = open(std::string("layout old\n") + TEXTS +
		"string \"\" \"\" \"\"\n");
	ASSERT_EQ(2, set->getLanguages().size());
	EXPECT_EQ(lang::String("de"), set->getLanguages()[1]);
	EXPECT_EQ("Ende", text(set->load("de"), "quit"));
	EXPECT_EQ("Hello", text(set->load("en"), "title"));
	// The empty id looks up to the empty text.
	EXPECT_EQ("", text(set->get("en"), ""));
}

TEST_F(TextGroupSetTest, OlderLayoutWithNegativeLengthOrOffsetIsMalformed)
{
	vx3d::TextDesc desc;
	desc.languages = {"en", "de"};
	desc.ids = {"a"};
	desc.texts = {{"A"}, {"B"}};
	vx3d::ByteWriter good;
	vx3d::writeOldText(good, desc);
	// Byte 1 holds the language block length; the offsets are the last 8 bytes before the texts.
	std::vector<uint8_t> badLength = good.data();
	badLength[1] = 0xff;
	std::vector<uint8_t> badOffset = good.data();
	// 2 * 3 steps back over the two texts of three bytes each, and 4 more reaches the start of the
	// second offset.
	const size_t secondOffset = badOffset.size() - 2 * 3 - 4;
	badOffset[secondOffset] = 0xff;
	for (const std::vector<uint8_t>& bytes : {badLength, badOffset})
	{
		const std::string name = folder.writeBytes("old.dat", bytes);
		lang::Ptr<game::TextGroupSet> set = new game::TextGroupSet(name.c_str());
		// The language list still reads, so the damage only shows when the texts are loaded.
		set->readLanguages();
		EXPECT_EQ("Malformed VX3D file: " + name, thrownMessage<io::IOException>([&] { set->load("de"); }));
	}
}

} // namespace
