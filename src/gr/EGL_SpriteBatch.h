// The 2D sprite batch: consecutive like elements collected in clip space and drawn with one call.
#pragma once

#include "gr/Context.h"
#include "lang/Array.h"
#include "lang/Ptr.h"

#include <cstdint>

namespace gr
{

class EGL_Context;
class Image;
class Shader;

/**
 * Collects lines, untextured quads and textured quads whose corners the
 * callers have already turned into clip space, and draws a run of them with
 * one dynamic primitive and one shader when something forces it: a change of
 * kind, image, line width, clip rectangle or alpha, a state change of the
 * context, or the end of the frame.
 */
class EGL_SpriteBatch
{
public:
	/** Element kinds. */
	enum Mode
	{
		MODE_LINES = 0,
		MODE_QUADS = 1,
		MODE_TEXTURED_QUADS = 2
	};

	static const int POSITION_FLOATS = 3;
	static const int TEXCOORD_FLOATS = 2;
	static const int COLOUR_FLOATS = 4;
	/** A quad keeps its four corners as vertices; six shared 16-bit indices make its two triangles. */
	static const int QUAD_CORNERS = 4;
	static const int QUAD_INDICES = 6;
	static const int LINE_VERTICES = 2;
	/** Quads one flush draws at most, so that the indices stay within a 16-bit primitive. */
	static const int MAX_QUADS = 10900;

	explicit EGL_SpriteBatch(EGL_Context* context);
	~EGL_SpriteBatch();
	EGL_SpriteBatch(const EGL_SpriteBatch&) = delete;
	EGL_SpriteBatch& operator=(const EGL_SpriteBatch&) = delete;

	/**
	 * Adds one element: four corners (top-left, top-right, bottom-left,
	 * bottom-right) of three floats for quads, two points for lines; texture
	 * coordinates (two floats per corner) and colours (four floats from 0 to
	 * 255 per corner) may be null. A batch takes the shader of its first element.
	 */
	void add(int mode, Shader* shader, const float* corners, const float* texCoords, const float* colours,
		Image* image, int lineWidth);

	/**
	 * Draws and empties the batch: lines as vertex pairs, quads as their corners
	 * with the index list. Whatever happens while drawing, the batch is left empty and usable.
	 */
	void flush();

	/** Empties the batch without drawing. */
	void reset();

	Image* getImage() const { return m_image; }
	Shader* getShader() const { return m_shader; }
	int getMode() const { return m_mode; }
	int getLineWidth() const { return m_lineWidth; }
	int getVertexCount() const { return m_positions.size() / POSITION_FLOATS; }
	/** Indices the next flush draws: six per quad, none for lines. */
	int getIndexCount() const { return m_mode == MODE_LINES ? 0 : getVertexCount() / QUAD_CORNERS * QUAD_INDICES; }
	bool isEmpty() const { return m_positions.size() == 0; }
	const lang::Array<float>& getPositions() const { return m_positions; }
	const lang::Array<float>& getTexCoords() const { return m_texCoords; }
	const lang::Array<float>& getColours() const { return m_colours; }

private:
	Context::DrawState m_drawState;
	int m_mode;
	EGL_Context* m_context;
	lang::Ptr<Image> m_image;
	lang::Ptr<Shader> m_shader;
	int m_lineWidth;
	lang::Array<float> m_positions;
	lang::Array<float> m_texCoords;
	lang::Array<float> m_colours;
	/** 0, 1, 2, 2, 1, 3, then the same four corners later for every quad: grown once, shared by every flush. */
	lang::Array<uint16_t> m_quadIndices;
	/** False while a flush runs, so that what the flush itself triggers does not flush again. */
	bool m_enabled;

	void draw();
	/** Extends the index list to cover `count` indices. */
	void growQuadIndices(int count);
};

} // gr
