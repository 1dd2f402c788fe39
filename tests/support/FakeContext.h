// A drawing context for tests: keeps size and orientation, records scene brackets, draws nothing.
#pragma once

#include "gr/Context.h"

#include <string>

namespace testsupport
{

class FakeContext : public gr::Context
{
public:
	// Read by getWidth and getScreenWidth alike, so the screen size always equals the resolution;
	// setResolution writes them, and setScreenSize leaves them unchanged.
	int width = 480;
	int height = 320;
	int orientation = 0;
	// Each scene bracket call appends its own token, so one frame of begin, end and present gives
	// "begin;end;present;".
	std::string log;

	// Every creator and loader here returns nullptr, whatever its arguments.
	gr::Shader* createShader(const lang::String&) override { return nullptr; }
	gr::Palette* createPalette(int) override { return nullptr; }
	gr::Texture* loadTexture(const lang::String&) override { return nullptr; }
	gr::Texture* createTexture(int, int, int, const gr::SurfaceFormat&, int, int) override { return nullptr; }
	gr::CubeTexture* loadCubeTexture(const lang::String&) override { return nullptr; }
	gr::Image* loadImage(const lang::String&) override { return nullptr; }
	gr::Image* createImage(int, int, int, const gr::SurfaceFormat&, int) override { return nullptr; }
	gr::Primitive* createPrimitive(int, const gr::VertexFormat&, int, int, int) override { return nullptr; }
	gr::Primitive* getDynamicPrimitive(int, const gr::VertexFormat&, int, int) override { return nullptr; }
	void reserved11() override {}
	void reserved12() override {}
	void drawLine(uint32_t, int, int, int, int, int) override {}
	void reserved14() override {}
	void reserved15() override {}
	void reserved16() override {}
	void fillRect(uint32_t, int, int, int, int) override {}
	void fillCircle(uint32_t, int, int, int) override {}
	void reserved19() override {}
	void drawImage(gr::Image*, const float[4], int, int, int, int) override {}
	void reserved21() override {}
	// Returns a pointer into this object, so a later setDrawState changes what the pointer shows.
	DrawState* getDrawState() override { return &m_state; }
	const gr::Rect& getViewport() override { return m_viewport; }
	gr::SurfaceFormat getFormat() override { return gr::SurfaceFormat::R5G6B5; }
	int getWidth() override { return width; }
	int getHeight() override { return height; }
	int getScreenWidth() override { return width; }
	int getScreenHeight() override { return height; }
	float getTime() override { return 0.f; }
	const lang::Matrix3x4* getMatrix3x4() override { return &m_matrix; }
	bool getFlags() override { return false; }
	const lang::Matrix4x4& getProjectionTransform() override { return m_projection; }
	const float* getDepthRange() override { return m_depthRange; }
	PlatformType getPlatformType() override { return PLATFORM_OPENGL_ES; }
	int getOrientation() override { return orientation; }
	bool isReady() override { return true; }
	const lang::String& getShaderPath() override { return m_shaderPath; }
	void setDrawState(const DrawState& s) override { m_state = s; }
	void setViewport(const gr::Rect& r) override { m_viewport = r; }
	void setScissor(const gr::Rect&) override {}
	void setRenderTarget(gr::Texture*) override {}
	void reserved42() override {}
	void setOrientation(int o) override { orientation = o; }
	// getDepthRange returns m_depthRange itself, so a pointer taken earlier sees these two values
	// too.
	void setDepthRange(float a, float b) override
	{
		m_depthRange[0] = a;
		m_depthRange[1] = b;
	}
	void setMatrix3x4(const lang::Matrix3x4& m) override { m_matrix = m; }
	void setFlags(bool) override {}
	void setPerspectiveProjection(float, float, float, float) override {}
	void setIdentityProjection() override {}
	void setProjectionTransform(const lang::Matrix4x4& m) override { m_projection = m; }
	void setTime(float) override {}
	void setShaderPath(const lang::String& p) override { m_shaderPath = p; }
	void setResolution(int w, int h) override
	{
		width = w;
		height = h;
	}
	// Ignored: the screen size reported is always width and height.
	void setScreenSize(int, int) override {}
	void beginScene() override { log += "begin;"; }
	void endScene() override { log += "end;"; }
	void reserved56() override {}
	void present() override { log += "present;"; }
	void clear(uint32_t, bool, bool, bool) override {}
	void reserved59() override {}
	void flipFrontFace() override {}

private:
	DrawState m_state;
	gr::Rect m_viewport;
	lang::Matrix3x4 m_matrix;
	lang::Matrix4x4 m_projection;
	// Reported by getDepthRange as {1, 0} until setDepthRange replaces it.
	float m_depthRange[2] = {1.f, 0.f};
	lang::String m_shaderPath;
};

} // testsupport
