// Particle system description files: values read by key, every reading and validation message.
#include "DescriptionText.h"

#include "hgr/ParticleSystemDescription.h"
#include "io/ByteArrayInputStream.h"
#include "io/IOException.h"
#include "support/Messages.h"

#include "gtest/gtest.h"

using hgr::ParticleSystem;
using hgrtest::descriptionText;
using Description = ParticleSystem::Description;

namespace
{

lang::Ptr<Description> readText(const std::string& text)
{
	lang::Ptr<Description> d = new Description;
	io::ByteArrayInputStream in(text.data(), int(text.size()));
	d->read(&in);
	return d;
}

/** The message of reading and validating the text as fx/smoke.txt; empty when both pass. */
std::string problemOf(const std::map<std::string, std::string>& changes)
{
	try
	{
		// Reading and validation both throw IOException, so one catch reports a failure from
		// either step.
		readText(descriptionText(changes))->validate("fx/smoke.txt");
	}
	catch (const io::IOException& e)
	{
		return testsupport::messageOf(e);
	}
	return "";
}

/** A stream that promises more bytes than it delivers. */
class ShortStream : public io::ByteArrayInputStream
{
public:
	// available() promises 10 bytes while only 3 exist, and toString supplies the name used in the
	// message.
	ShortStream() : io::ByteArrayInputStream("abc", 3) {}
	int available() override { return 10; }
	lang::String toString() const override { return "short.txt"; }
};

// name labels the test and its printout. changes go to descriptionText. message is the expected
// text, and it is empty when the text must pass.
struct Case
{
	const char* name;
	std::map<std::string, std::string> changes;
	std::string message;
};

// Lets gtest print a failing case by its name alone.
void PrintTo(const Case& c, std::ostream* os)
{
	*os << c.name;
}

const std::string SOURCE = "ByteArrayInputStream";

} // namespace

TEST(ParticleSystemDescriptionTest, ConstructionLeavesEveryFieldDefined)
{
	Description d;
	// The two kill fields start differently: the system one is NOT_READ, while the emission one is
	// KILL_NONE.
	EXPECT_EQ(d.systemLimitKill, Description::KILL_NOT_READ);
	EXPECT_EQ(d.emissionLimitKill, Description::KILL_NONE);
	EXPECT_EQ(d.textureAnimation, Description::ANIMATION_NOT_READ);
	EXPECT_EQ(d.textureView, Description::VIEW_NOT_READ);
	EXPECT_EQ(d.particleUserNormal, lang::Vector3(0.f, 1.f, 0.f));
	EXPECT_EQ(d.systemRate.getType(), lang::ValueDomain::NONE);
}

TEST(ParticleSystemDescriptionTest, ReadsEveryKindOfValue)
{
	lang::Ptr<Description> d = readText(descriptionText(
		{{"systemrate", "range 1 2"}, {"emissionrate", "RANGE 3"}, {"particlestartposition", "NONE 8 9"}}));
	EXPECT_EQ(d->systemMaxEmissions, 2);
	EXPECT_EQ(d->emissionMaxParticles, 10);
	EXPECT_EQ(d->systemRate.getType(), lang::ValueDomain::RANGE);
	EXPECT_EQ(d->systemRate.getParameter(0), 1.f);
	EXPECT_EQ(d->systemRate.getParameter(1), 2.f);
	// The last number is not read a second time for the missing one.
	EXPECT_EQ(d->emissionRate.getParameter(0), 3.f);
	EXPECT_EQ(d->emissionRate.getParameter(1), 0.f);
	EXPECT_EQ(d->particleStartPosition.getType(), lang::ValueDomain::NONE);
	EXPECT_EQ(d->particleStartPosition.getParameter(0), 0.f);
	EXPECT_EQ(d->particleStartVelocity.getType(), lang::ValueDomain::SPHERE);
	EXPECT_EQ(d->particleStartVelocity.getParameter(4), 5.f);
	EXPECT_EQ(d->gravity, 9.5f);
	EXPECT_EQ(d->wind, lang::Vector3(1.f, -2.f, 0.5f));
	EXPECT_EQ(d->textureFrames, 4);
	EXPECT_EQ(d->textureAnimation, Description::ANIMATION_LIFE);
	EXPECT_EQ(d->textureView, Description::VIEW_CAMERAUP);
	EXPECT_EQ(d->emissionLimitKill, Description::KILL_OLDEST);
	EXPECT_EQ(d->systemLimitKill, Description::KILL_RANDOM);
	EXPECT_TRUE(d->particleUpdateAlways);
	EXPECT_EQ(std::string(d->textureName.c_str()), "spark.png");
	EXPECT_EQ(std::string(d->shaderName.c_str()), "sprite-straightalpha");
	// Neither key appears in the base text, so the optional flag stays false and the normal keeps
	// its default of y-up.
	EXPECT_FALSE(d->particleAlignedToUserNormal);
	EXPECT_EQ(d->particleUserNormal, lang::Vector3(0.f, 1.f, 0.f));

	lang::Ptr<Description> aligned = readText(
		descriptionText({{"particlealignedtousernormal", "yes"}, {"particleusernormal", "0 0 1"}}));
	EXPECT_TRUE(aligned->particleAlignedToUserNormal);
	EXPECT_EQ(aligned->particleUserNormal, lang::Vector3(0.f, 0.f, 1.f));
}

class DescriptionReadErrorTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(DescriptionReadErrorTest, NamesTheKeyAndTheFile)
{
	const std::string text = descriptionText(GetParam().changes);
	EXPECT_EQ(testsupport::thrownMessage<io::IOException>([&] { readText(text); }), GetParam().message);
}

// Domains, vectors and strings report errors "in file", enumerations "from" the stream, and a
// missing integer uses its own wording with the source quoted. Kill, view and animation words must
// match exactly in upper case.
INSTANTIATE_TEST_SUITE_P(Cases, DescriptionReadErrorTest,
	::testing::Values(
		Case{"noTypeWord", {{"systemrate", ";"}},
			"Failed to value domain type string from variable systemrate in file " + SOURCE},
		Case{"unknownType", {{"emissionrate", "FOO 1 2"}},
			"Invalid value domain type string in variable emissionrate in file " + SOURCE},
		Case{"badNumber", {{"particlelifetime", "RANGE .x 2"}},
			"Failed to parse value domain particlelifetime in file " + SOURCE},
		Case{"missingDomain", {{"particleendcolor", "<omit>"}},
			"Missing key particleendcolor in file " + SOURCE},
		Case{"badVector", {{"wind", "1 2e 3"}}, "Failed to parse 3-vector wind in file " + SOURCE},
		Case{"badOptionalVector", {{"particleusernormal", ". 1 0"}},
			"Failed to parse 3-vector particleusernormal in file " + SOURCE},
		Case{"missingVector", {{"wind", "<omit>"}}, "Missing key wind in file " + SOURCE},
		Case{"killWordsAreCaseSensitive", {{"emissionlimitkill", "oldest"}},
			"Failed to read KillType emissionlimitkill from " + SOURCE},
		Case{"missingKill", {{"systemlimitkill", "<omit>"}}, "Missing key systemlimitkill in file " + SOURCE},
		Case{"badView", {{"textureview", "camerAup"}}, "Failed to read ViewType textureview from " + SOURCE},
		Case{"badAnimation", {{"textureanimation", "loop"}},
			"Failed to read AnimationType textureanimation from " + SOURCE},
		Case{"missingString", {{"shadername", "<omit>"}}, "Missing key shadername in file " + SOURCE},
		Case{"missingInt", {{"textureframes", "<omit>"}},
			"Failed to parse number, no key textureframes in \"" + SOURCE + "\""}),
	[](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ParticleSystemDescriptionTest, AStreamThatEndsEarlyIsNotRead)
{
	// Reading fails when the stream delivers fewer bytes than available() promised. The message
	// names the stream by its toString.
	ShortStream in;
	Description d;
	EXPECT_EQ(testsupport::thrownMessage<io::IOException>([&] { d.read(&in); }),
		"Failed to read particle system short.txt");
}

class DescriptionValidationTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(DescriptionValidationTest, AcceptsOrNamesTheRule)
{
	EXPECT_EQ(problemOf(GetParam().changes), GetParam().message);
}

// Validation messages quote the file name given to validate.
const std::string FILE_NAME = "\"fx/smoke.txt\"";

INSTANTIATE_TEST_SUITE_P(Cases, DescriptionValidationTest,
	::testing::Values(
		Case{"largestCounts", {{"systemmaxemissions", "10922"}, {"emissionmaxparticles", "10922"}}, ""},
		Case{"noEmissions", {{"systemmaxemissions", "0"}},
			"Invalid value in " + FILE_NAME + ": SystemMaxEmissions=0 (out-of-range, max is 10922)"},
		Case{"tooManyEmissions", {{"systemmaxemissions", "10923"}},
			"Invalid value in " + FILE_NAME + ": SystemMaxEmissions=10923 (out-of-range, max is 10922)"},
		Case{"noParticles", {{"emissionmaxparticles", "0"}},
			"Invalid value in " + FILE_NAME + ": MaxParticles=0 (out-of-range, max is 10922)"},
		Case{"tooManyParticles", {{"emissionmaxparticles", "20000"}},
			"Invalid value in " + FILE_NAME + ": MaxParticles=20000 (out-of-range, max is 10922)"},
		Case{"elasticityWithoutRotation", {{"particlespriteelasticity", "CONSTANT 0.5"}}, ""},
		Case{"elasticityWithRotationSpeed",
			{{"particlespriteelasticity", "CONSTANT 0.5"}, {"particlespritestartrotationspeed", "CONSTANT 1"}},
			"Invalid combination in " + FILE_NAME + ": Sprite rotation and elasticity are mutually exclusive"},
		Case{"rotationSpeedOfZeroRange",
			{{"particlespriteelasticity", "CONSTANT 0.5"}, {"particlespritestartrotationspeed", "RANGE 0 0"}},
			"Invalid combination in " + FILE_NAME + ": Sprite rotation and elasticity are mutually exclusive"},
		Case{"zeroRangeIsElasticity",
			{{"particlespriteelasticity", "RANGE 0 0"}, {"particlealignedtousernormal", "true"}},
			"Invalid combination in " + FILE_NAME +
				": particleAlignedToUserNormal and elasticity are mutually exclusive"},
		Case{"alignedWithoutElasticity", {{"particlealignedtousernormal", "true"}}, ""},
		Case{"frameRate100", {{"textureframerate", "100"}}, ""},
		Case{"frameRateAbove100", {{"textureframerate", "100.5"}},
			"Invalid value in " + FILE_NAME + ": textureFrameRate=100.5 (out-of-range 0-100)"},
		Case{"negativeFrameRate", {{"textureframerate", "-1"}},
			"Invalid value in " + FILE_NAME + ": textureFrameRate=-1 (out-of-range 0-100)"},
		Case{"oneFrame", {{"textureframes", "1"}}, ""},
		Case{"nineFrames", {{"textureframes", "9"}}, ""},
		Case{"25Frames", {{"textureframes", "25"}}, ""},
		Case{"noFrames", {{"textureframes", "0"}},
			"Invalid value in " + FILE_NAME + ": TextureFrames=0 (not square of integer)"},
		Case{"negativeFrames", {{"textureframes", "-4"}},
			"Invalid value in " + FILE_NAME + ": TextureFrames=-4 (not square of integer)"},
		Case{"twoFrames", {{"textureframes", "2"}},
			"Invalid value in " + FILE_NAME + ": TextureFrames=2 (not square of integer)"},
		Case{"eightFrames", {{"textureframes", "8"}},
			"Invalid value in " + FILE_NAME + ": TextureFrames=8 (not square of integer)"}),
	[](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(ParticleSystemDescriptionTest, EnumerationsNotReadAreRefused)
{
	struct Unread
	{
		void (*spoil)(Description&);
		std::string message;
	};
	const Unread cases[] = {
		{[](Description& d) { d.systemLimitKill = Description::KILL_NOT_READ; },
			"Invalid value  in " + FILE_NAME + ": systemLimitKill invalid"},
		{[](Description& d) { d.emissionLimitKill = Description::KILL_NOT_READ; },
			"Invalid value  in " + FILE_NAME + ": emissionLimitKill invalid"},
		{[](Description& d) { d.textureAnimation = Description::ANIMATION_NOT_READ; },
			"Invalid value  in " + FILE_NAME + ": textureAnimation invalid"},
		{[](Description& d) { d.textureView = Description::VIEW_NOT_READ; },
			"Invalid value  in " + FILE_NAME + ": particleView invalid"},
	};
	for (const Unread& c : cases)
	{
		// Each case reads the valid text and then spoils one field, so only that field can fail.
		// Note that textureView is reported as particleView.
		lang::Ptr<Description> d = readText(descriptionText());
		c.spoil(*d);
		EXPECT_EQ(testsupport::thrownMessage<io::IOException>([&] { d->validate("fx/smoke.txt"); }), c.message);
	}
}

TEST(ParticleSystemDescriptionTest, FramesLieOnASquareGridOfTheTexture)
{
	struct Grid
	{
		int frames;
		float step;
		std::vector<float> coordinates;
	};
	// The step is 1 / sqrt(frames). Coordinates are (u, v) pairs for each frame, with u changing
	// fastest. So 4 frames give (0,0), (0.5,0), (0,0.5) and (0.5,0.5).
	const Grid grids[] = {
		{1, 1.f, {0.f, 0.f}},
		{4, 0.5f, {0.f, 0.f, 0.5f, 0.f, 0.f, 0.5f, 0.5f, 0.5f}},
	};
	for (const Grid& g : grids)
	{
		Description d;
		d.textureFrames = g.frames;
		d.buildFrameCoordinates();
		EXPECT_EQ(d.frameStep, g.step);
		// The array's size() is an int, so the vector size is cast to match.
		ASSERT_EQ(d.frameCoordinates.size(), int(g.coordinates.size()));
		for (int i = 0; i < d.frameCoordinates.size(); ++i)
			EXPECT_EQ(d.frameCoordinates[i], g.coordinates[size_t(i)]) << g.frames << " frames, " << i;
	}
	Description d;
	d.textureFrames = 25;
	d.buildFrameCoordinates();
	EXPECT_FLOAT_EQ(d.frameStep, 0.2f);
	// With 25 frames the step is 0.2. The last frame, index 24, has its pair at entries 48 and 49:
	// (0.8, 0.8).
	EXPECT_FLOAT_EQ(d.frameCoordinates[48], 0.8f);
	EXPECT_FLOAT_EQ(d.frameCoordinates[49], 0.8f);
}
