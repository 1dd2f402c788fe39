// A drawing context for the resource tests: hands out recording images and logs every image draw.
#pragma once

#include "gr/Context.h"
#include "gr/Image.h"
#include "gr/Texture.h"
#include "lang/Ptr.h"
#include "support/FakeContext.h"

#include <string>
#include <vector>

namespace gametest
{

class RecordingContext;

/** One draw of an image, with the pivot of the drawing state at that moment. */
struct ImageDraw
{
	std::string image;
	bool prepared = false;
	float x = 0, y = 0, width = 0, height = 0;
	int srcX = 0, srcY = 0, srcWidth = 0, srcHeight = 0;
	float texCoords[8] = {};
	float originX = 0, originY = 0;
};

/** A texture that only has a size. */
class SizedTexture : public gr::Texture
{
public:
	SizedTexture(int width, int height) : m_width(width), m_height(height) {}
	int getWidth() override { return m_width; }
	int getHeight() override { return m_height; }
	gr::SurfaceFormat getFormat() override { return gr::SurfaceFormat::A8R8G8B8; }
	void upload(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
		const gr::SurfaceFormat&) override
	{
	}
	void reserved9(int) override {}
	gr::Rect getRect() override { return gr::Rect(m_width, m_height); }
	void reserved11(int) override {}
	const lang::String& getName() override { return m_name; }
	void setName(const lang::String& name) override { m_name = name; }

private:
	int m_width;
	int m_height;
	lang::String m_name;
};

/** An image that logs its draws into its context; with a texture size it has a texture of that size. */
class RecordingImage : public gr::Image
{
public:
	RecordingImage(RecordingContext* context, const std::string& name, int textureWidth, int textureHeight);
	~RecordingImage() override;

	void draw(gr::Context* context, float x, float y, int srcX, int srcY, int srcWidth, int srcHeight, float width,
		float height) override;
	void drawPrepared(gr::Context* context, float x, float y, float width, float height,
		const float* texCoords) override;
	void upload(int, int, const void*, int, int, int, int, const gr::SurfaceFormat&, const void*,
		const gr::SurfaceFormat&) override
	{
	}
	void reserved8(int) override {}
	int getWidth() override { return 256; }
	int getHeight() override { return 256; }
	gr::SurfaceFormat getFormat() override { return gr::SurfaceFormat::A8R8G8B8; }
	void reserved12(int) override {}
	gr::Texture* getTexture() override { return m_texture; }

	const std::string& name() const { return m_name; }

private:
	/** Logs a draw of the image with the pivot of the drawing state; the caller adds the rest. */
	ImageDraw& record(gr::Context* context, float x, float y, float width, float height);

	RecordingContext* m_context;
	std::string m_name;
	lang::Ptr<gr::Texture> m_texture;
};

/** The test drawing context that hands out recording images and keeps their draws. */
class RecordingContext : public testsupport::FakeContext
{
public:
	/** Size of the texture behind every loaded image; 0 gives images without a texture. */
	int textureWidth = 64;
	int textureHeight = 32;

	std::vector<std::string> loadedImages;
	std::vector<ImageDraw> draws;
	int liveImages = 0;

	gr::Image* loadImage(const lang::String& fileName) override
	{
		loadedImages.push_back(fileName.c_str());
		return new RecordingImage(this, fileName.c_str(), textureWidth, textureHeight);
	}
};

inline RecordingImage::RecordingImage(RecordingContext* context, const std::string& name, int textureWidth,
	int textureHeight) :
	m_context(context), m_name(name)
{
	if (textureWidth > 0 && textureHeight > 0)
		m_texture = new SizedTexture(textureWidth, textureHeight);
	++m_context->liveImages;
}

inline RecordingImage::~RecordingImage()
{
	--m_context->liveImages;
}

inline ImageDraw& RecordingImage::record(gr::Context* context, float x, float y, float width, float height)
{
	ImageDraw d;
	d.image = m_name;
	d.x = x;
	d.y = y;
	d.width = width;
	d.height = height;
	d.originX = context->getDrawState()->originX;
	d.originY = context->getDrawState()->originY;
	m_context->draws.push_back(d);
	return m_context->draws.back();
}

inline void RecordingImage::draw(gr::Context* context, float x, float y, int srcX, int srcY, int srcWidth,
	int srcHeight, float width, float height)
{
	ImageDraw& d = record(context, x, y, width, height);
	d.srcX = srcX;
	d.srcY = srcY;
	d.srcWidth = srcWidth;
	d.srcHeight = srcHeight;
}

inline void RecordingImage::drawPrepared(gr::Context* context, float x, float y, float width, float height,
	const float* texCoords)
{
	ImageDraw& d = record(context, x, y, width, height);
	d.prepared = true;
	for (int i = 0; i < 8; ++i)
		d.texCoords[i] = texCoords[i];
}

} // gametest
