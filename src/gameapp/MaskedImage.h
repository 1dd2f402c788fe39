// Sprites filled with a texture image that stays fixed in the scene: the sprite's alpha cuts the pattern out.
#pragma once

#include "lang/Array.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

#include <cstdint>

namespace game
{
class Sprite;
}

namespace gr
{
class Context;
class Image;
class Primitive;
class Shader;
}

/**
 * Collects one quad per textured object while the scene is walked and draws
 * them all at the flush with one primitive: texture set 0 addresses the
 * texture image by the corner's drawing position (so the pattern tiles the
 * scene), set 1 the sprite in its sheet (whose alpha masks the pattern).
 * Quads are kept in runs of the same texture image and sprite image; each
 * run is drawn with its own pair.
 */
class MaskedImage : public lang::Object
{
public:
	/** Four floats a vertex: (x, y, 0.001, 1) for positions, (u, v, 0, 0) for coordinates. */
	struct Vertex
	{
		float v[4];
	};

	/** Quads in a row that share both images. */
	struct Run
	{
		gr::Image* texture;
		gr::Image* spriteImage;
		int firstVertex;
		int vertexCount;
	};

	static constexpr int QUAD_VERTICES = 6;

	/** Chooses the shader by the context's platform type; an unknown shader name throws GraphicsException. */
	explicit MaskedImage(gr::Context* context);
	~MaskedImage() override;
	MaskedImage(const MaskedImage&) = delete;
	MaskedImage& operator=(const MaskedImage&) = delete;

	/** Records the sprite with its pivot at (x, y), filled with texture; a quad off the screen is dropped. */
	void draw(float x, float y, gr::Image* texture, game::Sprite* sprite, bool circle);

	/** Draws the recorded quads over everything drawn before and empties the batch. */
	void flush();

	/** The colour of the flat shapes drawn instead where the platform cannot mask. */
	void setColor(float red, float green, float blue);

	uint32_t getColor() const { return m_color; }
	gr::Shader* getShader() const { return m_shader; }
	/** The images of the quad recorded last, or null while the batch is empty. */
	gr::Image* getTextureImage() const { return m_runs.size() > 0 ? m_runs[m_runs.size() - 1].texture : nullptr; }
	gr::Image* getSpriteImage() const { return m_runs.size() > 0 ? m_runs[m_runs.size() - 1].spriteImage : nullptr; }
	const lang::Array<Vertex>& getPositions() const { return m_positions; }
	const lang::Array<Vertex>& getTextureCoordinates() const { return m_texCoords; }
	const lang::Array<Vertex>& getSpriteCoordinates() const { return m_spriteCoords; }
	const lang::Array<Run>& getRuns() const { return m_runs; }

	/** Empties the batch without drawing. */
	void reset();

private:
	gr::Context* m_context;
	lang::Ptr<gr::Shader> m_shader;
	uint32_t m_color;
	lang::Array<Vertex> m_positions;
	lang::Array<Vertex> m_texCoords;
	lang::Array<Vertex> m_spriteCoords;
	lang::Array<Run> m_runs;

	void drawFlat(float x, float y, game::Sprite* sprite, bool circle);
};
