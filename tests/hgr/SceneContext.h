// Test drawing context for the scene graph: a chosen platform type, logging shaders and primitives, named textures.
#pragma once

#include "game/RecordingContext.h"
#include "gr/DIPrimitive.h"
#include "gr/Shader.h"
#include "io/IOException.h"
#include "lang/Format.h"
#include "support/FakeContext.h"

#include <set>
#include <string>
#include <vector>

namespace hgrtest
{

/** A shader that logs its protocol, its texture and the matrices set on it. */
class LoggingShader : public gr::Shader
{
public:
	LoggingShader(std::string* log, const lang::String& name) : m_log(log), m_name(name) {}

	int passes = 1;
	int pass = 0;
	lang::Ptr<gr::BaseTexture> baseMap;
	std::vector<int> matrices;

	Shader* clone() override { return new LoggingShader(m_log, m_name); }
	void reserved6(int) override {}
	int reserved7() override { return 0; }
	void setTexture(ParameterType, gr::BaseTexture*) override {}
	void setTexture(const char* name, gr::BaseTexture* texture) override
	{
		if (std::string(name) == "BASEMAP")
			baseMap = texture;
	}
	void setMatrix(ParameterType type, const lang::Matrix4x4& m) override
	{
		if (m == lang::Matrix4x4(1.f))
			matrices.push_back(type);
	}
	void setMatrix(const char*, const lang::Matrix4x4&) override {}
	void reserved12() override {}
	void setVector(ParameterType, const float[4]) override {}
	void setVector(const char*, const float[4]) override {}
	void setFloat(ParameterType, float) override {}
	void setFloat(const char*, float) override {}
	int reserved17() override { return 0; }
	lang::Matrix4x4 reserved18() override { return lang::Matrix4x4(); }
	lang::Vector4 reserved19() override { return lang::Vector4(); }
	int reserved20() override { return 0; }
	int begin() override
	{
		*m_log += "begin;";
		return passes;
	}
	void beginPass(int p) override { *m_log += "pass" + std::to_string(p) + ";"; }
	void endPass() override { *m_log += "endPass;"; }
	void end() override { *m_log += "end;"; }
	void setName(const lang::String& name) override { m_name = name; }
	void setDepthSortMode(int) override {}
	int reserved27() override { return pass; }
	int getDepthSortMode() override { return 0; }
	int reserved29() override { return 0; }
	const lang::String& getName() override { return m_name; }

private:
	std::string* m_log;
	lang::String m_name;
};

/** The ranges of one render call, and the largest index it draws. */
struct Draw
{
	int vertices;
	int indices;
	int largestIndex;
};

/** Vertex and index storage in memory that logs lock, unlock and each render with its ranges. */
class LoggingPrimitive : public gr::DIPrimitive
{
public:
	LoggingPrimitive(std::string* log, int type, const gr::VertexFormat& format, int vertexCount, int indexCount) :
		m_log(log), m_type(type)
	{
		init(format, vertexCount, indexCount);
	}

	std::vector<Draw> draws;

	void lock(int mode) override { *m_log += "lock" + std::to_string(mode) + ";"; }
	void unlock() override { *m_log += "unlock;"; }
	void setShader(gr::Shader* shader) override { m_shader = shader; }
	void render() override
	{
		*m_log += "render;";
		Draw d = {getVertexRangeEnd(), getIndexRangeEnd(), -1};
		std::vector<int> indices(size_t(d.indices > 0 ? d.indices : 0));
		if (d.indices > 0)
			getIndices(0, indices.data(), d.indices);
		for (int i : indices)
			d.largestIndex = i > d.largestIndex ? i : d.largestIndex;
		draws.push_back(d);
	}
	int getType() const override { return m_type; }
	gr::Shader* getShader() const override { return m_shader; }

	/** Four floats per vertex of one component, from vertex first on. */
	std::vector<float> component(int component, int first, int count)
	{
		std::vector<float> out(size_t(4 * count));
		getVertexData(component, first, out.data(), count);
		return out;
	}

private:
	std::string* m_log;
	int m_type;
	lang::Ptr<gr::Shader> m_shader;
};

/**
 * Reports a chosen platform type, hands out logging shaders and primitives,
 * and loads every texture except the names in missing, logging each load.
 */
class SceneContext : public testsupport::FakeContext
{
public:
	PlatformType platform = PLATFORM_OPENGL_ES;
	std::set<std::string> missing;
	std::vector<std::string> textureLoads;
	std::vector<std::string> shaderNames;
	std::vector<int> primitiveUsages;
	lang::Ptr<LoggingPrimitive> dynamicPrimitive;

	PlatformType getPlatformType() override { return platform; }

	gr::Texture* loadTexture(const lang::String& name) override
	{
		textureLoads.push_back(name.c_str());
		if (missing.count(name.c_str()))
			throw io::IOException(lang::Format("Failed to open {0}", name));
		gametest::SizedTexture* texture = new gametest::SizedTexture(16, 16);
		texture->setName(name);
		return texture;
	}

	gr::Shader* createShader(const lang::String& name) override
	{
		shaderNames.push_back(name.c_str());
		return new LoggingShader(&log, name);
	}

	gr::Primitive* createPrimitive(int type, const gr::VertexFormat& format, int vertices, int indices,
		int usage) override
	{
		primitiveUsages.push_back(usage);
		return new LoggingPrimitive(&log, type, format, vertices, indices);
	}

	gr::Primitive* getDynamicPrimitive(int type, const gr::VertexFormat& format, int vertices, int indices) override
	{
		if (!dynamicPrimitive)
			dynamicPrimitive = new LoggingPrimitive(&log, type, format, vertices, indices);
		return dynamicPrimitive;
	}
};

} // hgrtest
