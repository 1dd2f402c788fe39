// A scene-graph node that can be drawn: a bounding volume and the drawing operations.
#pragma once

#include "hgr/Node.h"
#include "lang/Array.h"
#include "lang/Vector3.h"

namespace gr
{
class Context;
class Shader;
}

namespace hgr
{

class Camera;

/**
 * Abstract drawable node. Its bounding box and radius cover all of space
 * until a derived class narrows them.
 */
class Visual : public Node
{
public:
	/** Half the extent of the all-covering box, and its radius. */
	static constexpr float UNBOUNDED = 1e10f;

	/** A node with class identifier 8, enabled, with the all-covering box. */
	Visual();

	/** The node copy, then the box, the radius and the application field. */
	Visual(const Visual& other);

	/** A plain visual cannot be copied: null. Drawable classes return their own copy. */
	Node* clone() const override;

	/** Draws the visual for camera in the given shader pass. */
	virtual void render(gr::Context* context, Camera* camera, int pass) = 0;

	/** Appends the shaders the visual draws with (plain pointers, no reference taken). */
	virtual void getShaders(lang::Array<gr::Shader*>& out) = 0;

	virtual void reserved6() = 0;

	const lang::Vector3& getBoundBoxMin() const { return m_boundBoxMin; }
	const lang::Vector3& getBoundBoxMax() const { return m_boundBoxMax; }
	float getBoundRadius() const { return m_boundRadius; }

	void setUserValue(int value) { m_userValue = value; }
	int getUserValue() const { return m_userValue; }

private:
	int m_userValue;
	lang::Vector3 m_boundBoxMin;
	lang::Vector3 m_boundBoxMax;
	float m_boundRadius;
};

} // hgr
