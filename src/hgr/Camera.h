// The viewpoint a visual is drawn for: a front plane and the camera's world and view transforms.
#pragma once

#include "lang/Matrix3x4.h"

namespace hgr
{

/**
 * What the renderers need of a camera. The world transform's first three
 * columns are the camera's right, up and forward axes in world space; the view
 * transform maps world space to camera space, where z grows away from the
 * camera. Setting the world transform (a rotation and a translation) derives
 * the view transform as its inverse, so the two always agree.
 */
class Camera
{
public:
	/** At the origin looking down +z, front plane at 1. */
	Camera() : m_frontPlane(1.f) {}

	void setFrontPlane(float distance) { m_frontPlane = distance; }
	float getFrontPlane() const { return m_frontPlane; }

	/** Places the camera; world must be a rotation (orthonormal columns) with a translation. */
	void setWorldTransform(const lang::Matrix3x4& world)
	{
		m_world = world;
		for (int r = 0; r < 3; ++r)
			for (int c = 0; c < 3; ++c)
				m_view(r, c) = world(c, r);
		const lang::Vector3 t = m_view.rotate(world.getColumn(3));
		m_view.setColumn(3, -t);
	}

	const lang::Matrix3x4& getWorldTransform() const { return m_world; }
	const lang::Matrix3x4& getViewTransform() const { return m_view; }

private:
	float m_frontPlane;
	lang::Matrix3x4 m_world;
	lang::Matrix3x4 m_view;
};

} // hgr
