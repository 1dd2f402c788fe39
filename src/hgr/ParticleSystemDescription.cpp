// Reading and validation of particle system description files.
#include "hgr/ParticleSystemDescription.h"

#include "gr/Shader.h"
#include "gr/Texture.h"
#include "io/IOException.h"
#include "io/InputStream.h"
#include "io/PropertyParser.h"
#include "lang/Double.h"
#include "lang/Format.h"
#include "lang/TempBuffer.h"
#include "lang/readToken.h"
#include "lang/throwError.h"

#include <cmath>
#include <cstring>

namespace hgr
{

namespace
{

using Description = ParticleSystem::Description;

[[noreturn]] void fail(const lang::Format& message)
{
	lang::throwError(io::IOException(message));
}

/** The value of a required key; a missing key is reported by its name and the file's. */
lang::String requiredValue(io::PropertyParser& parser, const char* key, const lang::String& file)
{
	// A null value counts as a missing key and throws, naming the key and the file.
	const char* value = parser.getString(key);
	if (!value)
		fail(lang::Format("Missing key {0} in file {1}", key, file));
	return lang::String(value);
}

/**
 * Reads the next number after *p and moves *p past it. The number parser leaves
 * its end on the last character when a number runs to the end of the text; a
 * single remaining character can hold no further number, so the read position
 * moves to the end and a following read finds nothing (0) instead of the same
 * digit again. False for a malformed number.
 */
bool readNumber(const char** p, float* value)
{
	const char* end = *p;
	int error = 0;
	const double number = lang::Double::parse(*p, &end, &error);
	if (error != 0)
		return false;
	// Example: for " 7" the parser ends on the '7'; since the next character is the terminator,
	// the position moves past it.
	if (end[0] != 0 && end[1] == 0)
		++end;
	*p = end;
	*value = float(number);
	return true;
}

bool readThreeNumbers(const char* text, lang::Vector3& v)
{
	// Reads stop at the first malformed number, leaving the components before it already written.
	return readNumber(&text, &v.x) && readNumber(&text, &v.y) && readNumber(&text, &v.z);
}

// A word's index is its enumeration value, so the order must match KillType, ViewType and
// AnimationType: OLDEST, WORLDUP and LIFE are each 1.
const char* const KILL_WORDS[] = {"NONE", "OLDEST", "RANDOM"};
const char* const VIEW_WORDS[] = {"CAMERAUP", "WORLDUP"};
const char* const ANIMATION_WORDS[] = {"LOOP", "LIFE", "RANDOM"};

/**
 * Stores the enumeration value whose word (exact, case-sensitive) is the key's
 * whole value; otherwise stores notRead and throws naming the enumeration.
 */
template <class E, int N>
void readEnumeration(io::PropertyParser& parser, E& out, const char* const (&words)[N], E notRead,
	const char* typeName, const char* key, const lang::String& file)
{
	const lang::String value = requiredValue(parser, key, file);
	for (int i = 0; i < N; ++i)
	{
		// Exact comparison: "loop" or "Loop" is refused, unlike the type word of a value domain,
		// which is upper-cased first.
		if (value == words[i])
		{
			out = E(i);
			return;
		}
	}
	// notRead is stored before the throw, so a caller that catches it still sees the field as not
	// read, and validate refuses it.
	out = notRead;
	fail(lang::Format(lang::String("Failed to read ") + typeName + " {0} from {1}", key, file));
}

/** Inactive only as CONSTANT 0. */
bool isActive(const lang::ValueDomain& domain)
{
	// Any other type, or CONSTANT with a non-zero first parameter such as 0.5, counts as active.
	return !(domain.getType() == lang::ValueDomain::CONSTANT && domain.getParameter(0) == 0.f);
}

} // namespace

// Fields start at values validate refuses (zero counts and the not-read enumerations), except
// emissionLimitKill, which starts as KILL_NONE.
Description::Description() :
	systemMaxEmissions(0),
	emissionMaxParticles(0),
	gravity(0.f),
	textureFrameRate(0.f),
	textureFrames(0),
	textureAnimation(ANIMATION_NOT_READ),
	textureView(VIEW_NOT_READ),
	emissionLimitKill(KILL_NONE),
	systemLimitKill(KILL_NOT_READ),
	particleUpdateAlways(false),
	particleAlignedToUserNormal(false),
	particleUserNormal(0.f, 1.f, 0.f),
	frameStep(0.f)
{
}

Description::~Description()
{
	// Releases this description's references to the shader, then the texture.
	shader = nullptr;
	texture = nullptr;
}

void Description::read(io::InputStream* in)
{
	const lang::String file = in->toString();
	// The whole stream is read at once; a read shorter than available() throws.
	const int size = in->available();
	// One more byte than the data, for the terminating 0.
	lang::TempBuffer buffer(size + 1);
	if (in->read(buffer.data(), size) < size)
		fail(lang::Format("Failed to read particle system {0}", file));
	buffer.data()[size] = 0;
	io::PropertyParser parser(lang::String(buffer.data(), size), file);

	// Keys are read in this order; the first missing or malformed required key throws and leaves
	// the fields read before it set.
	systemMaxEmissions = parser.getInt("systemmaxemissions");
	readValueDomain(parser, systemRate, "systemrate", file);
	readValueDomain(parser, systemStopTime, "systemstoptime", file);
	readValueDomain(parser, systemLifeTime, "systemlifetime", file);
	emissionMaxParticles = parser.getInt("emissionmaxparticles");
	readValueDomain(parser, emissionRate, "emissionrate", file);
	readValueDomain(parser, emissionStopTime, "emissionstoptime", file);
	readValueDomain(parser, emissionLifeTime, "emissionlifetime", file);
	readValueDomain(parser, emissionPosition, "emissionposition", file);
	// Optional: an absent key leaves the flag false.
	particleAlignedToUserNormal =
		parser.hasKey("particlealignedtousernormal") && parser.getBoolean("particlealignedtousernormal");
	// An absent user normal becomes (0, 1, 0); a present but malformed one still throws.
	readOptionalVector3(parser, particleUserNormal, "particleusernormal", lang::Vector3(0.f, 1.f, 0.f), file);
	readValueDomain(parser, particleLifeTime, "particlelifetime", file);
	readValueDomain(parser, particleStartVelocity, "particlestartvelocity", file);
	readValueDomain(parser, particleStartPosition, "particlestartposition", file);
	readValueDomain(parser, particleStartSize, "particlestartsize", file);
	readValueDomain(parser, particleEndSize, "particleendsize", file);
	readValueDomain(parser, particleStartAlpha, "particlestartalpha", file);
	readValueDomain(parser, particleEndAlpha, "particleendalpha", file);
	readValueDomain(parser, particleStartColor, "particlestartcolor", file);
	readValueDomain(parser, particleEndColor, "particleendcolor", file);
	readValueDomain(parser, particleSpriteElasticity, "particlespriteelasticity", file);
	readValueDomain(parser, particleSpriteRotation, "particlespriterotation", file);
	readValueDomain(parser, particleSpriteStartRotationSpeed, "particlespritestartrotationspeed", file);
	readValueDomain(parser, particleSpriteEndRotationSpeed, "particlespriteendrotationspeed", file);
	gravity = parser.getFloat("gravity");
	readVector3(parser, wind, "wind", file);
	textureFrameRate = parser.getFloat("textureframerate");
	textureFrames = parser.getInt("textureframes");
	// The four enumerations are required and must be one of their exact words.
	readAnimationType(parser, textureAnimation, "textureanimation", file);
	readViewType(parser, textureView, "textureview", file);
	readKillType(parser, emissionLimitKill, "emissionlimitkill", file);
	readKillType(parser, systemLimitKill, "systemlimitkill", file);
	particleUpdateAlways = parser.getBoolean("particleupdatealways");
	readString(parser, textureName, "texturename", file);
	readString(parser, shaderName, "shadername", file);
}

void Description::validate(const lang::String& fileName)
{
	// Rotation counts as used when either the fixed rotation or the start rotation speed is
	// active; the end speed is not checked.
	const bool rotation = isActive(particleSpriteRotation) || isActive(particleSpriteStartRotationSpeed);
	// Checks run in this order and only the first failure is reported; both counts must lie in 1
	// to MAX_COUNT.
	if (systemMaxEmissions < 1 || systemMaxEmissions > MAX_COUNT)
		fail(lang::Format("Invalid value in \"{0}\": SystemMaxEmissions={1} (out-of-range, max is {2})", fileName,
			systemMaxEmissions, MAX_COUNT));
	if (systemLimitKill == KILL_NOT_READ)
		fail(lang::Format("Invalid value  in \"{0}\": systemLimitKill invalid", fileName));
	if (emissionMaxParticles < 1 || emissionMaxParticles > MAX_COUNT)
		fail(lang::Format("Invalid value in \"{0}\": MaxParticles={1} (out-of-range, max is {2})", fileName,
			emissionMaxParticles, MAX_COUNT));
	if (emissionLimitKill == KILL_NOT_READ)
		fail(lang::Format("Invalid value  in \"{0}\": emissionLimitKill invalid", fileName));
	const bool elasticity = isActive(particleSpriteElasticity);
	if (elasticity && rotation)
		fail(lang::Format(
			"Invalid combination in \"{0}\": Sprite rotation and elasticity are mutually exclusive", fileName));
	if (elasticity && particleAlignedToUserNormal)
		fail(lang::Format(
			"Invalid combination in \"{0}\": particleAlignedToUserNormal and elasticity are mutually exclusive",
			fileName));
	// Written as a negated range test so that NaN, for which both comparisons are false, is
	// refused too.
	if (!(textureFrameRate >= 0.f && textureFrameRate <= MAX_TEXTURE_FRAME_RATE))
		fail(lang::Format("Invalid value in \"{0}\": textureFrameRate={1} (out-of-range 0-100)", fileName,
			textureFrameRate));
	// A count below 1 is refused before its square root is taken.
	bool square = textureFrames >= 1;
	if (square)
	{
		// Rounding absorbs square root error: 9 gives side 3 and passes; 8 gives 2.83, rounded to
		// 3, and 9 is not 8, so it fails.
		const int side = int(std::sqrt(double(textureFrames)) + 0.5);
		square = side * side == textureFrames;
	}
	if (!square)
		fail(lang::Format("Invalid value in \"{0}\": TextureFrames={1} (not square of integer)", fileName,
			textureFrames));
	if (textureAnimation == ANIMATION_NOT_READ)
		fail(lang::Format("Invalid value  in \"{0}\": textureAnimation invalid", fileName));
	if (textureView == VIEW_NOT_READ)
		fail(lang::Format("Invalid value  in \"{0}\": particleView invalid", fileName));
}

void Description::buildFrameCoordinates()
{
	const int frames = textureFrames;
	int side = 1;
	// 0 or 1 frame keeps side 1, so one frame covers the whole texture.
	if (frames >= 2)
		side = int(std::sqrt(double(frames)) + 0.5);
	frameStep = 1.f / float(side);
	frameCoordinates.resize(0);
	// Emptied first so every entry of the new table starts at 0; a count below 1 leaves the table
	// empty.
	frameCoordinates.resize(2 * (frames > 0 ? frames : 0), 0.f);
	for (int k = 0; k < frames; ++k)
	{
		// Frame k sits in column k % side and row k / side: with 4 frames the side is 2, the step
		// 0.5, and frame 3 starts at (0.5, 0.5).
		frameCoordinates[2 * k] = float(k % side) * frameStep;
		frameCoordinates[2 * k + 1] = float(k / side) * frameStep;
	}
}

void Description::readValueDomain(io::PropertyParser& parser, lang::ValueDomain& domain, const char* key,
	const lang::String& file)
{
	const lang::String value = requiredValue(parser, key, file);
	char word[TYPE_WORD_BUFFER];
	const char* rest = nullptr;
	// A value with no first token has no type word and throws.
	if (lang::readToken(value.c_str(), word, TYPE_WORD_BUFFER, &rest) == 0)
		fail(lang::Format("Failed to value domain type string from variable {0} in file {1}", key, file));
	// Upper-cased before lookup, so the type word matches in any case.
	const lang::String upper = lang::String(word).toUpperCase();
	const int type = lang::ValueDomain::parseType(upper.c_str());
	if (type == lang::ValueDomain::UNKNOWN)
		fail(lang::Format("Invalid value domain type string in variable {0} in file {1}", key, file));
	domain.setType(type);
	// The type fixes how many numbers follow the word; each is read in turn from the text after
	// it, and a malformed one throws.
	const int count = lang::ValueDomain::getParameterCount(type);
	for (int i = 0; i < count; ++i)
	{
		float number = 0.f;
		if (!readNumber(&rest, &number))
			fail(lang::Format("Failed to parse value domain {0} in file {1}", key, file));
		domain.setParameter(i, number);
	}
}

void Description::readVector3(io::PropertyParser& parser, lang::Vector3& v, const char* key,
	const lang::String& file)
{
	const lang::String value = requiredValue(parser, key, file);
	// A malformed component throws after the ones before it are stored in v.
	if (!readThreeNumbers(value.c_str(), v))
		fail(lang::Format("Failed to parse 3-vector {0} in file {1}", key, file));
}

void Description::readOptionalVector3(io::PropertyParser& parser, lang::Vector3& v, const char* key,
	const lang::Vector3& defaultValue, const lang::String& file)
{
	// Only a missing key takes the default; a present key must parse as three numbers.
	if (parser.hasKey(key))
		readVector3(parser, v, key, file);
	else
		v = defaultValue;
}

void Description::readKillType(io::PropertyParser& parser, KillType& kill, const char* key,
	const lang::String& file)
{
	readEnumeration(parser, kill, KILL_WORDS, KILL_NOT_READ, "KillType", key, file);
}

void Description::readViewType(io::PropertyParser& parser, ViewType& view, const char* key,
	const lang::String& file)
{
	readEnumeration(parser, view, VIEW_WORDS, VIEW_NOT_READ, "ViewType", key, file);
}

void Description::readAnimationType(io::PropertyParser& parser, AnimationType& animation, const char* key,
	const lang::String& file)
{
	readEnumeration(parser, animation, ANIMATION_WORDS, ANIMATION_NOT_READ, "AnimationType", key, file);
}

void Description::readString(io::PropertyParser& parser, lang::String& s, const char* key, const lang::String& file)
{
	// Required like every other string key; the value is taken as it stands.
	s = requiredValue(parser, key, file);
}

} // hgr
