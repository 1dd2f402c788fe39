// Abstract named set of drawing state with typed and named parameters and a begin, pass, end protocol.
#pragma once

#include "gr/ContextObject.h"
#include "lang/Matrix4x4.h"
#include "lang/String.h"
#include "lang/Vector4.h"

namespace gr
{

class BaseTexture;

/**
 * A shader is used by setting parameters, then begin(), and for each pass
 * beginPass(p), drawing, endPass(); then end().
 */
class Shader : public ContextObject
{
public:
	/** Parameters addressed by type; each type's name is what the by-name operations receive. */
	enum ParameterType
	{
		PARAM_NONE = 0,
		PARAM_CAMERAP = 1,
		PARAM_WORLDTM = 2,
		PARAM_VIEWTM = 3,
		PARAM_VIEWTMINV = 4,
		PARAM_VIEWPROJTM = 5,
		PARAM_PROJTM = 6,
		PARAM_TOTALTM = 7,
		PARAM_BONEWORLDTM = 8,
		PARAM_TIME = 9,
		PARAM_LIGHTP0 = 10,
		PARAM_LIGHTP1,
		PARAM_LIGHTP2,
		PARAM_LIGHTP3,
		PARAM_LIGHTP4,
		PARAM_LIGHTP5,
		PARAM_LIGHTP6,
		PARAM_LIGHTP7,
		PARAM_LIGHTC0 = 18,
		PARAM_LIGHTC1,
		PARAM_LIGHTC2,
		PARAM_LIGHTC3,
		PARAM_LIGHTC4,
		PARAM_LIGHTC5,
		PARAM_LIGHTC6,
		PARAM_LIGHTC7,
		PARAM_COUNT = 26
	};

	/** The name of a parameter type ("NONE", "CAMERAP", ..., "LIGHTC7"); null for a code outside the table. */
	static const char* getParameterName(int type);

	Shader() : ContextObject(OBJECT_SHADER) {}
	~Shader() override;

	/** A new shader of the same kind, owned by the caller. */
	virtual Shader* clone() = 0;
	virtual void reserved6(int) = 0;
	virtual int reserved7() = 0;
	virtual void setTexture(ParameterType type, BaseTexture* texture) = 0;
	virtual void setTexture(const char* name, BaseTexture* texture) = 0;
	virtual void setMatrix(ParameterType type, const lang::Matrix4x4& m) = 0;
	virtual void setMatrix(const char* name, const lang::Matrix4x4& m) = 0;
	virtual void reserved12() = 0;
	virtual void setVector(ParameterType type, const float v[4]) = 0;
	virtual void setVector(const char* name, const float v[4]) = 0;
	virtual void setFloat(ParameterType type, float value) = 0;
	virtual void setFloat(const char* name, float value) = 0;
	virtual int reserved17() = 0;
	virtual lang::Matrix4x4 reserved18() = 0;
	virtual lang::Vector4 reserved19() = 0;
	virtual int reserved20() = 0;
	/** Starts using the shader; returns the number of passes. */
	virtual int begin() = 0;
	virtual void beginPass(int pass) = 0;
	virtual void endPass() = 0;
	virtual void end() = 0;
	virtual void setName(const lang::String& name) = 0;
	/** 0 no sort; 1 back to front, 2 front to back, 3 inside out, 4 outside in (triangle lists). */
	virtual void setDepthSortMode(int mode) = 0;
	virtual int reserved27() = 0;
	/** The pass number kept in the shader's shared settings; renderers skip descriptions of other passes. */
	int getPass() { return reserved27(); }
	virtual int getDepthSortMode() = 0;
	virtual int reserved29() = 0;
	virtual const lang::String& getName() = 0;
};

} // gr
