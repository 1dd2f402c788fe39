// The fixed-function shader: a named set of GL states applied through the state cache at each pass.
#pragma once

#include "gr/EGL_Shader.h"
#include "gr/GLFunctions.h"
#include "lang/Object.h"
#include "lang/Ptr.h"

namespace gr
{

class EGL_Context;

/**
 * Which texture units are on, how colours blend, depth and culling, lighting,
 * and the colour, line width and alpha factor to draw with. Flags, blend
 * factors and the depth-sort mode live in a record shared by a registered
 * shader and all its clones; parameters belong to each clone.
 */
class EGL_Shader_Default : public EGL_Shader
{
public:
	/** Flag bits. */
	enum Flags
	{
		FLAG_COLOR_MATERIAL = 0x1000, // draw colour is DIFFUSEC
		FLAG_LIGHTING = 0x2000,		  // lighting with GL_LIGHT0
		FLAG_TEXTURE = 0x4000,		  // BASEMAP on unit 0, BASEMAP1 on unit 1
		FLAG_NO_DEPTH = 0x8000,		  // no depth test, no depth writes
		FLAG_NO_CULL = 0x10000		  // no face culling
	};

	static const int PASS_COUNT = 1;
	static const int BUILTIN_COUNT = 12;

	/** What every clone of one registered shader shares. */
	class Shared : public lang::Object
	{
	public:
		EGL_Context* m_context;
		int m_flags;
		int m_reserved;
		GLenum m_blendSrc;
		GLenum m_blendDst;
		int m_depthSortMode;
		bool m_active;

		Shared(EGL_Context* context, int flags);
	};

	EGL_Shader_Default(EGL_Context* context, const lang::String& name, int flags);
	~EGL_Shader_Default() override;

	/** Registers the twelve built-in shaders into the context, in their fixed order. */
	static void registerBuiltinShaders(EGL_Context* context);

	/** The GL blend factors; (GL_ONE, GL_ZERO) means no blending. */
	void setBlend(int source, int destination);

	Shader* clone() override;
	void reserved6(int) override {}
	int reserved7() override { return 1; }
	void setTexture(ParameterType type, BaseTexture* texture) override;
	/** "BASEMAP" or "BASEMAP1"; not counted: the setter keeps the texture alive while the shader is in use. */
	void setTexture(const char* name, BaseTexture* texture) override;
	/** WORLDTM, VIEWTM and PROJTM reach the context; other types are ignored. */
	void setMatrix(ParameterType type, const lang::Matrix4x4& m) override;
	/** A matrix set by name has no effect. */
	void setMatrix(const char*, const lang::Matrix4x4&) override {}
	void reserved12() override {}
	void setVector(ParameterType type, const float v[4]) override;
	/** "AMBIENTC", "DIFFUSEC", "SPECULARC", "SCALEBIAS"; other names ignored. */
	void setVector(const char* name, const float v[4]) override;
	void setFloat(ParameterType type, float value) override;
	/** "LINE_WIDTH", "ALPHA_FACTOR"; other names ignored. */
	void setFloat(const char* name, float value) override;
	int reserved17() override { return 0; }
	lang::Matrix4x4 reserved18() override { return lang::Matrix4x4(0.f); }
	lang::Vector4 reserved19() override { return lang::Vector4(); }
	int reserved20() override { return 0; }
	/** Draws what the sprite batch holds first, then marks the shader active. */
	int begin() override;
	/** Applies the shader's states. */
	void beginPass(int pass) override;
	void endPass() override {}
	void end() override;
	void setName(const lang::String& name) override { m_name = name; }
	void setDepthSortMode(int mode) override { m_shared->m_depthSortMode = mode; }
	int reserved27() override { return m_shared->m_reserved; }
	int getDepthSortMode() override { return m_shared->m_depthSortMode; }
	int reserved29() override { return 1; }
	const lang::String& getName() override { return m_name; }

	int getFlags() const { return m_shared->m_flags; }
	GLenum getBlendSource() const { return m_shared->m_blendSrc; }
	GLenum getBlendDestination() const { return m_shared->m_blendDst; }
	bool isActive() const { return m_shared->m_active; }
	BaseTexture* getBaseMap() const { return m_baseMap; }
	BaseTexture* getBaseMap1() const { return m_baseMap1; }
	float getLineWidth() const { return m_lineWidth; }
	float getAlphaFactor() const { return m_alphaFactor; }
	const float* getDiffuse() const { return m_diffuse; }
	const float* getLightPosition() const { return m_lightPosition; }
	const float* getLightColour() const { return m_lightColour; }

private:
	lang::Ptr<Shared> m_shared;
	BaseTexture* m_baseMap;
	BaseTexture* m_baseMap1;
	float m_lightPosition[4];
	float m_lightColour[4];
	float m_ambient[4];
	float m_diffuse[4];
	float m_specular[4];
	float m_scaleBias[4];
	float m_lineWidth;
	float m_alphaFactor;
	lang::String m_name;

	/** A clone: shares the record, copies the parameters. */
	explicit EGL_Shader_Default(const EGL_Shader_Default& other);

	bool premultipliesAlpha() const;
	void applyColour();
	void applyTextureUnit(int unit, BaseTexture* texture);
	void applyLighting();
};

} // gr
