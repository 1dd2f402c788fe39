// The parsed, validated contents of a particle system description file.
#pragma once

#include "hgr/ParticleSystem.h"
#include "lang/Array.h"
#include "lang/Ptr.h"
#include "lang/String.h"
#include "lang/ValueDomain.h"
#include "lang/Vector3.h"

namespace gr
{
class Shader;
class Texture;
}
namespace io
{
class InputStream;
class PropertyParser;
}

namespace hgr
{

/**
 * One description file's values: counts and limits, the value domains that
 * emission, motion, size, colour and rotation draw from, forces, texture
 * animation, kill rules, and the texture and shader names. The loader reads
 * and validates it, then adds the texture, the shader and the frame table;
 * afterwards it never changes, and every copy of the system shares it.
 */
class ParticleSystem::Description : public lang::Object
{
public:
	enum KillType
	{
		KILL_NONE = 0,
		KILL_OLDEST = 1,
		KILL_RANDOM = 2,
		KILL_NOT_READ = 3
	};

	enum ViewType
	{
		VIEW_CAMERAUP = 0,
		VIEW_WORLDUP = 1,
		VIEW_NOT_READ = 2
	};

	enum AnimationType
	{
		ANIMATION_LOOP = 0,
		ANIMATION_LIFE = 1,
		ANIMATION_RANDOM = 2,
		ANIMATION_NOT_READ = 3
	};

	/** Upper limit of the emission and particle counts: six 16-bit indices per particle. */
	static const int MAX_COUNT = 10922;
	static constexpr float MAX_TEXTURE_FRAME_RATE = 100.f;
	/** Bytes of the buffer that takes a value domain's type word. */
	static const int TYPE_WORD_BUFFER = 256;

	int systemMaxEmissions;
	lang::ValueDomain systemRate;
	lang::ValueDomain systemStopTime;
	lang::ValueDomain systemLifeTime;
	int emissionMaxParticles;
	lang::ValueDomain emissionRate;
	lang::ValueDomain emissionStopTime;
	lang::ValueDomain emissionLifeTime;
	lang::ValueDomain emissionPosition;
	lang::ValueDomain particleLifeTime;
	lang::ValueDomain particleStartVelocity;
	lang::ValueDomain particleStartPosition;
	lang::ValueDomain particleStartSize;
	lang::ValueDomain particleEndSize;
	lang::ValueDomain particleStartAlpha;
	lang::ValueDomain particleEndAlpha;
	lang::ValueDomain particleStartColor;
	lang::ValueDomain particleEndColor;
	lang::ValueDomain particleSpriteElasticity;
	lang::ValueDomain particleSpriteRotation;
	lang::ValueDomain particleSpriteStartRotationSpeed;
	lang::ValueDomain particleSpriteEndRotationSpeed;
	float gravity;
	lang::Vector3 wind;
	float textureFrameRate;
	int textureFrames;
	lang::String textureName;
	lang::String shaderName;
	lang::Ptr<gr::Texture> texture;
	lang::Ptr<gr::Shader> shader;
	AnimationType textureAnimation;
	ViewType textureView;
	KillType emissionLimitKill;
	KillType systemLimitKill;
	bool particleUpdateAlways;
	bool particleAlignedToUserNormal;
	lang::Vector3 particleUserNormal;
	/** Side of one texture frame in texture coordinates; set with the frame table. */
	float frameStep;
	/** Top-left texture coordinate pair of every frame, left to right, then top to bottom. */
	lang::Array<float> frameCoordinates;

	/** Counts 0, domains NONE, enumerations "not read", user normal (0, 1, 0). */
	Description();
	~Description() override;

	/** Reads every key from the whole stream; throws io::IOException on a missing or bad value. */
	void read(io::InputStream* in);

	/** Checks counts, limits and combinations; throws io::IOException naming fileName. */
	void validate(const lang::String& fileName);

	/** Fills the frame table for textureFrames frames laid out as a square grid. */
	void buildFrameCoordinates();

	static void readValueDomain(io::PropertyParser& parser, lang::ValueDomain& domain, const char* key,
		const lang::String& file);
	static void readVector3(io::PropertyParser& parser, lang::Vector3& v, const char* key, const lang::String& file);
	static void readOptionalVector3(io::PropertyParser& parser, lang::Vector3& v, const char* key,
		const lang::Vector3& defaultValue, const lang::String& file);
	static void readKillType(io::PropertyParser& parser, KillType& kill, const char* key, const lang::String& file);
	static void readViewType(io::PropertyParser& parser, ViewType& view, const char* key, const lang::String& file);
	static void readAnimationType(io::PropertyParser& parser, AnimationType& animation, const char* key,
		const lang::String& file);
	static void readString(io::PropertyParser& parser, lang::String& s, const char* key, const lang::String& file);
};

} // hgr
