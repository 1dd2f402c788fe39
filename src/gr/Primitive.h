// Abstract drawable batch of vertices and 16-bit indices, filled and read in any vertex data type.
#pragma once

#include "gr/ContextObject.h"
#include "gr/VertexFormat.h"

#include <cstdint>

namespace gr
{

class Shader;

/**
 * A primitive created by the drawing context. The typed vertex setters and
 * getters exchange four floats per vertex (vertex data type 10); components
 * beyond a type's values are ignored on writing and read as 0.
 */
class Primitive : public ContextObject
{
public:
	Primitive() : ContextObject(OBJECT_PRIMITIVE) {}
	~Primitive() override;

	virtual void setShader(Shader* shader) = 0;
	virtual void reserved6();
	virtual void reserved7();
	virtual void setVertexPositions(int first, const float* src, int count) = 0;
	virtual void setTranslation(const float v[4]) = 0;
	/** The same four-float record under the name the scene graph's particle renderers use: a scale first. */
	void setRotation(const float v[4]) { setTranslation(v); }
	virtual void setVertexTransformedPositions(int first, const float* src, int count) = 0;
	virtual void setVertexNormals(int first, const float* src, int count) = 0;
	virtual void setVertexDiffuse(int first, const float* src, int count) = 0;
	virtual void setVertexComponent6(int first, const float* src, int count) = 0;
	virtual void setVertexComponent11(int first, const float* src, int count) = 0;
	/** Blend weights. */
	virtual void setVertexComponent2(int first, const float* src, int count) = 0;
	/** Bone indices. */
	virtual void setVertexComponent3(int first, const float* src, int count) = 0;
	virtual void setVertexTextureCoordinates(int first, int set, const float* src, int count) = 0;
	/** Uniform scale of texture coordinates, offset in u, offset in v, and a kept fourth value. */
	virtual void setTextureTransform(const float v[4]) = 0;
	/** Converts count values of srcType (packed without gaps) into the component from vertex first on. */
	virtual void setVertexData(int component, int first, const void* src, int srcType, int count) = 0;
	/** Indices from 8-, 16- or 32-bit values (srcIndexSize 1, 2 or 4), each kept to 16 bits. */
	virtual void setIndices(int first, const void* src, int srcIndexSize, int count) = 0;
	virtual void setIndices(int first, const int* src, int count) = 0;
	/** Renumbers the bone indices to positions in the list of bones the vertices use (the user data). */
	virtual void remapBoneIndices() = 0;
	/** A block of at most 255 bytes' reported length. */
	virtual void setUserData(const void* data, int length) = 0;
	virtual void render() = 0;
	virtual void reserved25();
	virtual void getVertexPointer(int component, void** data, int* stride) = 0;
	virtual void getIndexPointer(uint16_t** data, int* indexSize) = 0;
	virtual void setVertexRangeBegin(int begin) = 0;
	virtual void setVertexRangeEnd(int end) = 0;
	virtual void setIndexRangeBegin(int begin) = 0;
	virtual void setIndexRangeEnd(int end) = 0;
	virtual void setBoundingBox(const float min[3], const float max[3], int flag) = 0;
	virtual int getVertexRangeBegin() const = 0;
	virtual int getVertexRangeEnd() const = 0;
	virtual int getIndexRangeBegin() const = 0;
	virtual int getIndexRangeEnd() const = 0;
	virtual const uint8_t* getUserData() const = 0;
	virtual int getType() const = 0;
	virtual int getUserDataLength() const = 0;
	virtual Shader* getShader() const = 0;
	virtual int getVertexCount() const = 0;
	virtual int getIndexCount() const = 0;
	virtual const VertexFormat& getVertexFormat() const = 0;
	virtual void getVertexPositions(int first, float* dst, int count) = 0;
	virtual void getVertexNormals(int first, float* dst, int count) = 0;
	virtual void getVertexDiffuse(int first, float* dst, int count) = 0;
	virtual void getVertexComponent6(int first, float* dst, int count) = 0;
	virtual void getVertexComponent11(int first, float* dst, int count) = 0;
	virtual void getVertexComponent2(int first, float* dst, int count) = 0;
	virtual void getVertexComponent3(int first, float* dst, int count) = 0;
	virtual void getVertexTextureCoordinates(int first, int set, float* dst, int count) = 0;
	/** Four floats per vertex into dst; an absent component reads as zero vectors. */
	virtual void getVertexData(int component, int first, float* dst, int count) = 0;
	virtual void getIndices(int first, int* dst, int count) = 0;
	virtual bool hasIdentityTextureTransform() const = 0;
	virtual const float* getTextureTransform() const = 0;
	virtual const float* getTranslation() const = 0;
	virtual const float* getBoundingBoxMin() const = 0;
	virtual const float* getBoundingBoxMax() const = 0;
	virtual int getBoundingBoxFlag() const = 0;
};

} // gr
