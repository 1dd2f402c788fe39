// Which components a vertex has, the data type of each, and conversion of component values.
#pragma once

#include <cstdint>

namespace gr
{

/**
 * Twelve 4-bit component data types packed two to a byte, plus a vertex and a
 * component alignment. A plain value copied by the primitives that lay out storage from it.
 */
class VertexFormat
{
public:
	enum Component
	{
		COMPONENT_POSITION = 0,
		COMPONENT_TRANSFORMED_POSITION = 1,
		COMPONENT_2 = 2,
		COMPONENT_3 = 3,
		COMPONENT_NORMAL = 4,
		COMPONENT_DIFFUSE = 5,
		COMPONENT_6 = 6,
		COMPONENT_TEXCOORD0 = 7,
		COMPONENT_TEXCOORD3 = 10,
		COMPONENT_11 = 11,
		COMPONENT_COUNT = 12
	};

	enum DataType
	{
		DF_NONE = 0,
		DF_S_32 = 1,	// one float
		DF_S_16 = 2,	// one 16-bit integer
		DF_S_8 = 3,		// one 8-bit integer
		DF_V2_32 = 4,
		DF_V2_16 = 5,
		DF_V2_8 = 6,
		DF_V3_32 = 7,
		DF_V3_16 = 8,
		DF_V3_8 = 9,
		DF_V4_32 = 10,
		DF_V4_16 = 11,
		DF_V4_8 = 12,
		DF_V4_5 = 13,	// packed 5, 5, 5 and 1 bits
		DF_V2_16F = 14,	// halves
		DF_V3_16F = 15,
		DF_V4_16F = 16,	// caller data only: does not fit a 4-bit field
		DF_COUNT = 17
	};

	static const int TEXCOORD_SETS = 4;

	VertexFormat();

	void setPosition(int type) { setDataType(COMPONENT_POSITION, type); }
	void setTransformedPosition(int type) { setDataType(COMPONENT_TRANSFORMED_POSITION, type); }
	void setDiffuse(int type) { setDataType(COMPONENT_DIFFUSE, type); }

	/** Sets the type of any component (blend weights 2, bone indices 3, normals 4, ...); others keep theirs. */
	void setDataType(int component, int type);

	/** Puts the type into the first unused texture-coordinate set; does nothing when all four are used. */
	void addTextureCoordinates(int type);

	int getDataType(int component) const;

	void setComponentAlignment(int alignment) { m_componentAlignment = uint8_t(alignment); }
	int getComponentAlignment() const { return m_componentAlignment; }
	int getVertexAlignment() const { return m_vertexAlignment; }

	/** Bytes of one vertex: the aligned sizes of the present components, rounded to the vertex alignment. */
	int getVertexSize() const;

	/** Compares the twelve component types; the alignments are not compared. */
	bool operator==(const VertexFormat& other) const;
	bool operator!=(const VertexFormat& other) const { return !(*this == other); }

	static int getDataSize(int type);
	static int getAlignedDataSize(int type, int alignment);
	static int getDataDimension(int type);

	/** Reads one value of the type into four floats; the floats it does not fill become 0. */
	static void readComponent(int type, const void* src, float out[4]);

	/** Writes four floats as one value of the type; floats beyond its dimension are ignored. */
	static void writeComponent(int type, void* dst, const float in[4]);

	/** Converts `count` component values between types; strides are in bytes. */
	static void copyComponents(void* dst, int dstStride, int dstType, const void* src, int srcStride, int srcType,
		int count);

private:
	static const int TYPE_BYTES = COMPONENT_COUNT / 2;

	uint8_t m_types[TYPE_BYTES];
	uint8_t m_vertexAlignment;
	uint8_t m_componentAlignment;
};

} // gr
