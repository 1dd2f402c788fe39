// Test fixture: an OpenGL ES drawing context on the recording GL.
#pragma once

#include "RecordingGL.h"

#include "gr/EGL_Context.h"
#include "lang/Ptr.h"
#include "lang/Throwable.h"
#include "support/Messages.h"

#include "gtest/gtest.h"

#include <string>

namespace grtest
{

class RecordingContext : public ::testing::Test
{
protected:
	RecordingGL m_gl;
	lang::Ptr<gr::EGL_Context> m_context;

	static int presents;
	static void countPresent() { ++presents; }

	/** Replaces the context by a new one (screen size in points, orientation) and clears the log. */
	void open(int width, int height, int orientation)
	{
		m_context = nullptr;
		m_context = gr::EGL_Context::create(width, height, orientation, countPresent);
		m_gl.clear();
	}

	void SetUp() override
	{
		presents = 0;
		open(480, 320, 0);
	}

	void TearDown() override { m_context = nullptr; }

	static std::string messageOf(const lang::Throwable& e) { return testsupport::messageOf(e); }
};

} // grtest
