// Device-independent primitive: vertex components, indices and extras kept in one block of main memory.
#pragma once

#include "gr/Primitive.h"
#include "gr/SortBuffer.h"
#include "lang/Matrix4x4.h"

namespace gr
{

/**
 * Keeps one array per vertex component and the 16-bit indices in a single
 * zero-filled block: a 64-byte table of sixteen 32-bit offsets (components 0 to
 * 11, then the indices; 0 for absent), the component arrays in component order,
 * then the indices. The GL primitive derives from it and adds drawing.
 *
 * Ranges are checked: a vertex or index range outside the primitive, a count
 * beyond 16-bit indices, an index past the vertices or a bone index outside its
 * table throws GraphicsException instead of touching memory it does not own.
 */
class DIPrimitive : public Primitive
{
public:
	static const int MAX_INDEX_COUNT = 0xFFFF;
	static const int STORAGE_TABLE_ENTRIES = 16;
	static const int STORAGE_TABLE_BYTES = STORAGE_TABLE_ENTRIES * 4;
	static const int INDEX_TABLE_ENTRY = VertexFormat::COMPONENT_COUNT;
	/** Bone indices the remapping tables cover: 0 to MAX_BONES - 1. */
	static const int MAX_BONES = 255;

	DIPrimitive();
	~DIPrimitive() override;

	/** Lays out storage for the format and counts, replacing any earlier storage and user data. */
	void init(const VertexFormat& format, int vertexCount, int indexCount);

	void setVertexPositions(int first, const float* src, int count) override;
	void setTranslation(const float v[4]) override;
	void setVertexTransformedPositions(int first, const float* src, int count) override;
	void setVertexNormals(int first, const float* src, int count) override;
	void setVertexDiffuse(int first, const float* src, int count) override;
	void setVertexComponent6(int first, const float* src, int count) override;
	void setVertexComponent11(int first, const float* src, int count) override;
	void setVertexComponent2(int first, const float* src, int count) override;
	void setVertexComponent3(int first, const float* src, int count) override;
	void setVertexTextureCoordinates(int first, int set, const float* src, int count) override;
	void setTextureTransform(const float v[4]) override;
	void setVertexData(int component, int first, const void* src, int srcType, int count) override;
	void setIndices(int first, const void* src, int srcIndexSize, int count) override;
	void setIndices(int first, const int* src, int count) override;
	void remapBoneIndices() override;
	void setUserData(const void* data, int length) override;
	void getVertexPointer(int component, void** data, int* stride) override;
	void getIndexPointer(uint16_t** data, int* indexSize) override;
	void setVertexRangeBegin(int begin) override { m_vertexRangeBegin = begin; }
	void setVertexRangeEnd(int end) override { m_vertexRangeEnd = end; }
	void setIndexRangeBegin(int begin) override { m_indexRangeBegin = begin & 0xFFFF; }
	void setIndexRangeEnd(int end) override { m_indexRangeEnd = end & 0xFFFF; }
	void setBoundingBox(const float min[3], const float max[3], int flag) override;
	int getVertexRangeBegin() const override { return m_vertexRangeBegin; }
	int getVertexRangeEnd() const override { return m_vertexRangeEnd; }
	int getIndexRangeBegin() const override { return m_indexRangeBegin; }
	int getIndexRangeEnd() const override { return m_indexRangeEnd; }
	const uint8_t* getUserData() const override { return m_userData; }
	int getUserDataLength() const override { return m_userDataLength; }
	int getVertexCount() const override { return m_vertexCount; }
	int getIndexCount() const override { return m_indexCount; }
	const VertexFormat& getVertexFormat() const override { return m_format; }
	void getVertexPositions(int first, float* dst, int count) override;
	void getVertexNormals(int first, float* dst, int count) override;
	void getVertexDiffuse(int first, float* dst, int count) override;
	void getVertexComponent6(int first, float* dst, int count) override;
	void getVertexComponent11(int first, float* dst, int count) override;
	void getVertexComponent2(int first, float* dst, int count) override;
	void getVertexComponent3(int first, float* dst, int count) override;
	void getVertexTextureCoordinates(int first, int set, float* dst, int count) override;
	void getVertexData(int component, int first, float* dst, int count) override;
	void getIndices(int first, int* dst, int count) override;
	bool hasIdentityTextureTransform() const override { return m_identityTextureTransform; }
	const float* getTextureTransform() const override { return m_textureTransform; }
	const float* getTranslation() const override { return m_translation; }
	const float* getBoundingBoxMin() const override { return m_boundingBoxMin; }
	const float* getBoundingBoxMax() const override { return m_boundingBoxMax; }
	int getBoundingBoxFlag() const override { return m_boundingBoxFlag; }

	/** Allocates the zero-filled storage block for the stored counts and lays out the format's components. */
	virtual void allocateStorage(const VertexFormat& format, int vertexCount, int indexCount);
	/** Deletes the storage block. */
	virtual void freeStorage();

	/** Bytes of the storage block (0 without one). */
	int getStorageSize() const { return m_storageSize; }

	/** Centre of the box around the positions (0 without vertices). */
	void getBoundingBoxCentre(float centre[3]) const;

	/** Depth sorts of the triangles; the index data is rewritten in the new order. */
	void sortBackToFront(const float refPoint[3], const lang::Matrix4x4& transform, const lang::Matrix4x4* bones,
		int boneCount, SortBuffer& buffer);
	void sortFrontToBack(const float refPoint[3], const lang::Matrix4x4& transform, const lang::Matrix4x4* bones,
		int boneCount, SortBuffer& buffer);
	void sortOutsideIn(SortBuffer& buffer);
	void sortInsideOut(SortBuffer& buffer);

private:
	bool m_interleaved;
	float m_translation[4];
	float m_textureTransform[4];
	float m_boundingBoxMin[3];
	float m_boundingBoxMax[3];
	int m_boundingBoxFlag;
	uint8_t* m_storage;
	int m_storageSize;
	uint8_t* m_userData;
	int m_vertexCount;
	int m_indexCount;
	int m_vertexRangeBegin;
	int m_vertexRangeEnd;
	int m_indexRangeBegin;
	int m_indexRangeEnd;
	VertexFormat m_format;
	uint8_t m_userDataLength;
	bool m_identityTextureTransform;

	void reset();
	uint8_t* componentData(int component) const;
	int componentStride(int component) const;
	uint8_t* indexData() const;
	uint16_t indexAt(int i) const;
	void checkVertexRange(int first, int count) const;
	void checkIndexRange(int first, int count) const;
	/** One value of a present component as four floats; zeros for an absent one. */
	void readValue(int component, int vertex, float out[4]) const;
	void readPosition(int vertex, float out[3]) const;
	void computeKeys(const float refPoint[3], const lang::Matrix4x4& transform, const lang::Matrix4x4* bones,
		int boneCount, int triangles, float* keys, uint16_t* order) const;
	void sortTriangles(const float refPoint[3], const lang::Matrix4x4& transform, const lang::Matrix4x4* bones,
		int boneCount, SortBuffer& buffer, bool farthestFirst);
};

} // gr
