// The fixed-function shader: a named set of GL states applied through the state cache at each pass.
#include "gr/EGL_Shader_Default.h"
#include "gr/EGL_Context.h"
#include "gr/EGL_StateCache.h"
#include "gr/EGL_Texture.h"

#include <cstring>

namespace gr
{

namespace
{
// One row of the built-in table: the name registered, its flag bits and its blend factors.
struct BuiltinShader
{
	const char* name;
	int flags;
	GLenum blendSrc;
	GLenum blendDst;
};

// Flags combine the header's bits. For example 0xC000 is texture plus no depth, 0x1C000 adds no
// culling, and 0x3000 is colour material with lighting.
const BuiltinShader BUILTIN_SHADERS[EGL_Shader_Default::BUILTIN_COUNT] = {
	{"unlit-plain", 0x1000, GL_ONE, GL_ZERO},
	{"unlit-tex", 0x4000, GL_ONE, GL_ZERO},
	{"unlit-tex-alpha", 0xC000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
	{"diff-plain", 0x3000, GL_ONE, GL_ZERO},
	{"diff-tex", 0x6000, GL_ONE, GL_ZERO},
	{"diff-tex-alpha", 0xB000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
	{"sprite", 0x1C000, GL_ONE, GL_ZERO},
	{"sprite-alpha", 0x1C000, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
	{"sprite-straightalpha", 0x1C000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
	{"sprite-plain", 0x19000, GL_ONE, GL_ZERO},
	{"sprite-alphaplain", 0x19000, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
	{"lines-debug", 0x9000, GL_ONE, GL_ZERO},
};

// Parameters nobody has set start where GL's own state starts: light 0 shines white from +z with no
// ambient part, the current colour is white, and materials have no specular part.
const float DEFAULT_LIGHT_POSITION[4] = {0.f, 0.f, 1.f, 0.f};
const float DEFAULT_LIGHT_COLOUR[4] = {1.f, 1.f, 1.f, 1.f};
const float DEFAULT_AMBIENT[4] = {0.f, 0.f, 0.f, 1.f};
const float DEFAULT_DIFFUSE[4] = {1.f, 1.f, 1.f, 1.f};
const float DEFAULT_SPECULAR[4] = {0.f, 0.f, 0.f, 1.f};
const float DEFAULT_SCALE_BIAS[4] = {1.f, 0.f, 0.f, 0.f};
// Light 0's own specular part is fixed at zero; SPECULARC goes to the material only.
const float NO_SPECULAR[4] = {0.f, 0.f, 0.f, 0.f};

void copy4(float* dst, const float* src)
{
	std::memcpy(dst, src, 4 * sizeof(float));
}
} // namespace

// Blend (GL_ONE, GL_ZERO) means blending off, and depth-sort mode 0 is no sorting.
EGL_Shader_Default::Shared::Shared(EGL_Context* context, int flags) :
	m_context(context), m_flags(flags), m_reserved(0), m_blendSrc(GL_ONE), m_blendDst(GL_ZERO), m_depthSortMode(0),
	m_active(false)
{
}

EGL_Shader_Default::EGL_Shader_Default(EGL_Context* context, const lang::String& name, int flags) :
	m_shared(new Shared(context, flags)),
	m_baseMap(nullptr),
	m_baseMap1(nullptr),
	m_lineWidth(1.f),
	m_alphaFactor(1.f),
	m_name(name)
{
	copy4(m_lightPosition, DEFAULT_LIGHT_POSITION);
	copy4(m_lightColour, DEFAULT_LIGHT_COLOUR);
	copy4(m_ambient, DEFAULT_AMBIENT);
	copy4(m_diffuse, DEFAULT_DIFFUSE);
	copy4(m_specular, DEFAULT_SPECULAR);
	copy4(m_scaleBias, DEFAULT_SCALE_BIAS);
}

// The record is shared rather than copied, so flags, blend and sort mode set through a clone
// change the original too. Texture pointers are copied uncounted.
EGL_Shader_Default::EGL_Shader_Default(const EGL_Shader_Default& other) :
	EGL_Shader(),
	m_shared(other.m_shared),
	m_baseMap(other.m_baseMap),
	m_baseMap1(other.m_baseMap1),
	m_lineWidth(other.m_lineWidth),
	m_alphaFactor(other.m_alphaFactor),
	m_name(other.m_name)
{
	copy4(m_lightPosition, other.m_lightPosition);
	copy4(m_lightColour, other.m_lightColour);
	copy4(m_ambient, other.m_ambient);
	copy4(m_diffuse, other.m_diffuse);
	copy4(m_specular, other.m_specular);
	copy4(m_scaleBias, other.m_scaleBias);
}

EGL_Shader_Default::~EGL_Shader_Default()
{
}

void EGL_Shader_Default::registerBuiltinShaders(EGL_Context* context)
{
	for (const BuiltinShader& b : BUILTIN_SHADERS)
	{
		lang::Ptr<EGL_Shader_Default> shader = new EGL_Shader_Default(context, b.name, b.flags);
		// Shared already starts at (GL_ONE, GL_ZERO), so only rows that blend need the call.
		if (b.blendSrc != GL_ONE || b.blendDst != GL_ZERO)
			shader->setBlend(int(b.blendSrc), int(b.blendDst));
		context->addShaderTemplate(shader);
	}
}

// Written into the shared record, so every clone of this shader blends the same way.
void EGL_Shader_Default::setBlend(int source, int destination)
{
	m_shared->m_blendSrc = GLenum(source);
	m_shared->m_blendDst = GLenum(destination);
}

Shader* EGL_Shader_Default::clone()
{
	return new EGL_Shader_Default(*this);
}

void EGL_Shader_Default::setTexture(ParameterType type, BaseTexture* texture)
{
	// Types outside the table have no name and are ignored.
	if (const char* name = getParameterName(type))
		setTexture(name, texture);
}

// The texture is kept as a raw pointer; any other name leaves both maps as they were.
void EGL_Shader_Default::setTexture(const char* name, BaseTexture* texture)
{
	if (std::strcmp(name, "BASEMAP") == 0)
		m_baseMap = texture;
	else if (std::strcmp(name, "BASEMAP1") == 0)
		m_baseMap1 = texture;
}

void EGL_Shader_Default::setMatrix(ParameterType type, const lang::Matrix4x4& m)
{
	// Matrices are stored in the context, not the shader, so they hold for whatever draws next.
	EGL_Context* context = m_shared->m_context;
	switch (type)
	{
	case PARAM_WORLDTM:
		context->setWorldMatrix(m);
		break;
	case PARAM_VIEWTM:
		context->setViewMatrix(m);
		break;
	case PARAM_PROJTM:
		context->setProjectionTransform(m);
		break;
	default:
		break;
	}
}

void EGL_Shader_Default::setVector(ParameterType type, const float v[4])
{
	// All eight light positions and colours write the same single slot, which applyLighting gives
	// to GL_LIGHT0.
	if (type >= PARAM_LIGHTP0 && type <= PARAM_LIGHTP7)
		copy4(m_lightPosition, v);
	else if (type >= PARAM_LIGHTC0 && type <= PARAM_LIGHTC7)
		copy4(m_lightColour, v);
	else if (type == PARAM_CAMERAP && m_shared->m_depthSortMode != 0)
		m_shared->m_context->m_cameraPosition = lang::Vector4(v[0], v[1], v[2], v[3]);
}

void EGL_Shader_Default::setVector(const char* name, const float v[4])
{
	if (std::strcmp(name, "AMBIENTC") == 0)
		copy4(m_ambient, v);
	else if (std::strcmp(name, "DIFFUSEC") == 0)
		copy4(m_diffuse, v);
	else if (std::strcmp(name, "SPECULARC") == 0)
		copy4(m_specular, v);
	else if (std::strcmp(name, "SCALEBIAS") == 0)
		copy4(m_scaleBias, v);
}

void EGL_Shader_Default::setFloat(ParameterType type, float value)
{
	if (const char* name = getParameterName(type))
		setFloat(name, value);
}

void EGL_Shader_Default::setFloat(const char* name, float value)
{
	if (std::strcmp(name, "LINE_WIDTH") == 0)
		m_lineWidth = value;
	else if (std::strcmp(name, "ALPHA_FACTOR") == 0)
		m_alphaFactor = value;
}

int EGL_Shader_Default::begin()
{
	// Sprites queued under another shader are drawn before this shader's state is applied.
	m_shared->m_context->getSpriteBatch()->flush();
	m_shared->m_active = true;
	return PASS_COUNT;
}

void EGL_Shader_Default::end()
{
	m_shared->m_active = false;
}

// Source GL_ONE with a non-zero destination, as in "sprite-alpha", treats colours as already
// multiplied by alpha.
bool EGL_Shader_Default::premultipliesAlpha() const
{
	return m_shared->m_blendDst != GL_ZERO && m_shared->m_blendSrc == GL_ONE;
}

void EGL_Shader_Default::applyColour()
{
	// Example with alpha factor 0.5 and no colour material: premultiplied blending draws with
	// (0.5, 0.5, 0.5, 0.5), other modes with (1, 1, 1, 0.5).
	const float k = premultipliesAlpha() ? m_alphaFactor : 1.f;
	if (m_shared->m_flags & FLAG_COLOR_MATERIAL)
	{
		glStateCache.setEnabled(GL_COLOR_MATERIAL, true);
		gl.glColor4f(m_diffuse[0] * k, m_diffuse[1] * k, m_diffuse[2] * k, m_diffuse[3] * m_alphaFactor);
	}
	else
	{
		gl.glColor4f(k, k, k, m_alphaFactor);
		glStateCache.setEnabled(GL_COLOR_MATERIAL, false);
	}
}

void EGL_Shader_Default::applyTextureUnit(int unit, BaseTexture* texture)
{
	// The unit is made active first so the enable, bind and texture environment calls below apply
	// to it.
	glStateCache.setActiveTexture(GL_TEXTURE0 + unit);
	if ((m_shared->m_flags & FLAG_TEXTURE) && texture)
	{
		glStateCache.setEnabled(GL_TEXTURE_2D, true);
		glStateCache.bindTexture(static_cast<EGL_Texture*>(texture)->getGLTexture());
		if (unit == 1)
		{
			// Unit 1 keeps unit 0's colour and multiplies its alpha: BASEMAP1 is an alpha mask.
			gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
			gl.glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
			gl.glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_PREVIOUS);
			gl.glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
		}
	}
	else
	{
		// A unit with no texture, or a shader without FLAG_TEXTURE, is unbound and disabled, so no
		// earlier texture stays in use.
		if (glStateCache.boundTexture() != 0)
			glStateCache.bindTexture(0);
		glStateCache.setEnabled(GL_TEXTURE_2D, false);
	}
}

void EGL_Shader_Default::applyLighting()
{
	if (!(m_shared->m_flags & FLAG_LIGHTING))
	{
		glStateCache.setEnabled(GL_LIGHTING, false);
		return;
	}
	glStateCache.setEnabled(GL_LIGHTING, true);
	glStateCache.setEnabled(GL_LIGHT0, true);
	// GL transforms the light position by the model-view matrix loaded now: the view only.
	m_shared->m_context->loadViewMatrix();
	gl.glLightfv(GL_LIGHT0, GL_POSITION, m_lightPosition);
	gl.glLightfv(GL_LIGHT0, GL_AMBIENT, m_ambient);
	gl.glLightfv(GL_LIGHT0, GL_DIFFUSE, m_lightColour);
	gl.glLightfv(GL_LIGHT0, GL_SPECULAR, NO_SPECULAR);
	gl.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, m_specular);
}

void EGL_Shader_Default::beginPass(int)
{
	const int flags = m_shared->m_flags;
	applyColour();
	applyTextureUnit(0, m_baseMap);
	applyTextureUnit(1, m_baseMap1);

	// These states are set on every pass whatever the flags.
	glStateCache.setEnabled(GL_NORMALIZE, true);
	glStateCache.setEnabled(GL_DITHER, false);
	glStateCache.setLineWidth(m_lineWidth);
	glStateCache.setEnabled(GL_CULL_FACE, !(flags & FLAG_NO_CULL));

	const GLenum src = m_shared->m_blendSrc;
	const GLenum dst = m_shared->m_blendDst;
	// (GL_ONE, GL_ZERO) would give the source unchanged, so blending is switched off instead.
	if (src == GL_ONE && dst == GL_ZERO)
	{
		glStateCache.setEnabled(GL_BLEND, false);
	}
	else
	{
		glStateCache.setEnabled(GL_BLEND, true);
		glStateCache.setBlendFunc(src, dst);
	}

	if (flags & FLAG_NO_DEPTH)
	{
		glStateCache.setEnabled(GL_DEPTH_TEST, false);
		glStateCache.setDepthMask(false);
	}
	else
	{
		glStateCache.setEnabled(GL_DEPTH_TEST, true);
		glStateCache.setDepthFunc(GL_LESS);
		glStateCache.setDepthMask(true);
	}

	applyLighting();
	// Loaded last because applyLighting left the view matrix alone in place.
	m_shared->m_context->loadWorldViewMatrix(m_scaleBias);
}

} // gr
