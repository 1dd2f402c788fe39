// Which components a vertex has, the data type of each, and conversion of component values.
#include "gr/VertexFormat.h"
#include "gr/HalfFloat.h"
#include "lang/truncateToInt.h"

#include <cmath>
#include <cstring>

namespace gr
{

namespace
{
// How the values of a data type are stored, so that readComponent and writeComponent can pick
// their code.
enum Element
{
	ELEMENT_NONE,
	ELEMENT_FLOAT,
	ELEMENT_INT16,
	ELEMENT_INT8,
	ELEMENT_PACKED_5551,
	ELEMENT_HALF
};

struct TypeInfo
{
	int dimension;
	Element element;
	int bytes;
};

// Indexed by DataType and giving dimension, storage element and total bytes; DF_V4_5, for example,
// holds four values in 2 bytes.
const TypeInfo TYPES[VertexFormat::DF_COUNT] = {
	{0, ELEMENT_NONE, 0},
	{1, ELEMENT_FLOAT, 4},
	{1, ELEMENT_INT16, 2},
	{1, ELEMENT_INT8, 1},
	{2, ELEMENT_FLOAT, 8},
	{2, ELEMENT_INT16, 4},
	{2, ELEMENT_INT8, 2},
	{3, ELEMENT_FLOAT, 12},
	{3, ELEMENT_INT16, 6},
	{3, ELEMENT_INT8, 3},
	{4, ELEMENT_FLOAT, 16},
	{4, ELEMENT_INT16, 8},
	{4, ELEMENT_INT8, 4},
	{4, ELEMENT_PACKED_5551, 2},
	{2, ELEMENT_HALF, 4},
	{3, ELEMENT_HALF, 6},
	{4, ELEMENT_HALF, 8},
};

const int COMPONENTS_PER_VALUE = 4;
const int TEXCOORD_FIRST = VertexFormat::COMPONENT_TEXCOORD0;
const float UINT32_LIMIT = 4294967296.0f; // 2^32, the first float beyond the unsigned range

// Alignments are powers of two; 0 counts as 1.
int roundUp(int bytes, int alignment)
{
	// The mask rounding works only for powers of two: roundUp(6, 4) is (6 + 3) & ~3 = 8.
	if (alignment < 1)
		alignment = 1;
	return (bytes + alignment - 1) & ~(alignment - 1);
}

const TypeInfo& info(int type)
{
	// Codes outside 0 to DF_COUNT - 1 read the DF_NONE row, so they have 0 bytes and dimension 0.
	return TYPES[type >= 0 && type < VertexFormat::DF_COUNT ? type : VertexFormat::DF_NONE];
}

// Float to unsigned 32-bit toward zero; negatives and NaN give 0 and large values saturate.
uint32_t toUnsigned(float v)
{
	// The negated test also sends NaN here, because every comparison with NaN is false; a value
	// such as 2.9 later truncates to 2.
	if (!(v > 0.0f))
		return 0;
	if (v >= UINT32_LIMIT)
		return 0xFFFFFFFFu;
	return uint32_t(v);
}

// Float to signed 32-bit toward zero; NaN gives 0 and out-of-range values saturate.
int32_t toSigned(float v)
{
	return lang::truncateToInt(v);
}
} // namespace

VertexFormat::VertexFormat() : m_vertexAlignment(1), m_componentAlignment(1)
{
	// With every nibble zero, every component starts out as DF_NONE.
	std::memset(m_types, 0, sizeof(m_types));
}

void VertexFormat::setDataType(int component, int type)
{
	if (component < 0 || component >= COMPONENT_COUNT)
		return;
	// Even components use the low nibble of byte component / 2 and odd ones the high nibble, so
	// component 5 is the high half of byte 2; only the low four bits of type are kept.
	uint8_t& byte = m_types[component / 2];
	if (component & 1)
		byte = uint8_t((byte & 0x0F) | ((type & 0x0F) << 4));
	else
		byte = uint8_t((byte & 0xF0) | (type & 0x0F));
}

int VertexFormat::getDataType(int component) const
{
	if (component < 0 || component >= COMPONENT_COUNT)
		return DF_NONE;
	const uint8_t byte = m_types[component / 2];
	return component & 1 ? byte >> 4 : byte & 0x0F;
}

void VertexFormat::addTextureCoordinates(int type)
{
	for (int set = 0; set < TEXCOORD_SETS; ++set)
	{
		// The first free set among components 7 to 10 is used, so a gap left by setDataType is
		// filled before any later set.
		if (getDataType(TEXCOORD_FIRST + set) == DF_NONE)
		{
			setDataType(TEXCOORD_FIRST + set, type);
			return;
		}
	}
}

// Position DF_V3_32 (12 bytes) and diffuse DF_V4_8 (4 bytes) with component alignment 1 sum to 16;
// a vertex alignment of 8 keeps 16, while one of 32 makes it 32.
int VertexFormat::getVertexSize() const
{
	int size = 0;
	for (int c = 0; c < COMPONENT_COUNT; ++c)
	{
		const int type = getDataType(c);
		if (type != DF_NONE)
			size += getAlignedDataSize(type, m_componentAlignment);
	}
	return roundUp(size, m_vertexAlignment);
}

bool VertexFormat::operator==(const VertexFormat& other) const
{
	// Comparing the packed nibble bytes directly gives the same answer as comparing all twelve
	// types one by one.
	return std::memcmp(m_types, other.m_types, sizeof(m_types)) == 0;
}

int VertexFormat::getDataSize(int type)
{
	return info(type).bytes;
}

int VertexFormat::getAlignedDataSize(int type, int alignment)
{
	return roundUp(getDataSize(type), alignment);
}

int VertexFormat::getDataDimension(int type)
{
	return info(type).dimension;
}

void VertexFormat::readComponent(int type, const void* src, float out[4])
{
	const TypeInfo& t = info(type);
	// DF_NONE and unknown codes return at once and leave out as the caller set it.
	if (t.element == ELEMENT_NONE)
		return;
	const uint8_t* p = static_cast<const uint8_t*>(src);
	int i = 0;
	switch (t.element)
	{
	case ELEMENT_FLOAT:
		std::memcpy(out, p, sizeof(float) * size_t(t.dimension));
		i = t.dimension;
		break;
	case ELEMENT_INT16:
		for (; i < t.dimension; ++i)
			out[i] = float(int16_t(uint16_t(p[2 * i] | (p[2 * i + 1] << 8))));
		break;
	case ELEMENT_INT8:
		for (; i < t.dimension; ++i)
			out[i] = float(int8_t(p[i]));
		break;
	case ELEMENT_PACKED_5551:
	{
		// Red sits in the low five bits and alpha in bit 15, so 0x8421 reads as (1, 1, 1, 1).
		const uint32_t v = uint32_t(p[0] | (p[1] << 8));
		out[0] = float(v & 31);
		out[1] = float((v >> 5) & 31);
		out[2] = float((v >> 10) & 31);
		out[3] = float((v >> 15) & 1);
		i = 4;
		break;
	}
	case ELEMENT_HALF:
		for (; i < t.dimension; ++i)
			out[i] = halfToFloat(uint16_t(p[2 * i] | (p[2 * i + 1] << 8)));
		break;
	case ELEMENT_NONE:
		break;
	}
	for (; i < COMPONENTS_PER_VALUE; ++i)
		out[i] = 0.0f;
}

void VertexFormat::writeComponent(int type, void* dst, const float in[4])
{
	const TypeInfo& t = info(type);
	uint8_t* p = static_cast<uint8_t*>(dst);
	switch (t.element)
	{
	case ELEMENT_NONE:
		break;
	case ELEMENT_FLOAT:
		std::memcpy(p, in, sizeof(float) * size_t(t.dimension));
		break;
	case ELEMENT_INT16:
		for (int i = 0; i < t.dimension; ++i)
		{
			// Integer values go through toUnsigned and keep their low bits: -1.0 writes 0, and
			// 300.0 written as INT8 becomes 44.
			const uint32_t v = toUnsigned(in[i]);
			p[2 * i] = uint8_t(v);
			p[2 * i + 1] = uint8_t(v >> 8);
		}
		break;
	case ELEMENT_INT8:
		for (int i = 0; i < t.dimension; ++i)
			p[i] = uint8_t(toUnsigned(in[i]));
		break;
	case ELEMENT_PACKED_5551:
	{
		// Each colour value truncates and keeps its low five bits; the alpha bit is set for any
		// value that truncates to a nonzero number, so 0.5 leaves it clear.
		const uint32_t v = (uint32_t(toSigned(in[0])) & 31) | (uint32_t(toSigned(in[1])) & 31) << 5 |
			(uint32_t(toSigned(in[2])) & 31) << 10 | (toSigned(in[3]) != 0 ? 0x8000u : 0u);
		p[0] = uint8_t(v);
		p[1] = uint8_t(v >> 8);
		break;
	}
	case ELEMENT_HALF:
		for (int i = 0; i < t.dimension; ++i)
		{
			const uint16_t h = floatToHalf(in[i]);
			p[2 * i] = uint8_t(h);
			p[2 * i + 1] = uint8_t(h >> 8);
		}
		break;
	}
}

void VertexFormat::copyComponents(void* dst, int dstStride, int dstType, const void* src, int srcStride,
	int srcType, int count)
{
	if (count <= 0)
		return;
	uint8_t* d = static_cast<uint8_t*>(dst);
	const uint8_t* s = static_cast<const uint8_t*>(src);

	if (dstType == srcType)
	{
		const int size = getDataSize(srcType);
		// When the types match and both strides equal the value size, the arrays are packed and
		// one memcpy copies them all.
		if (dstStride == size && srcStride == size)
		{
			std::memcpy(d, s, size_t(size) * size_t(count));
			return;
		}
		for (int i = 0; i < count; ++i, d += dstStride, s += srcStride)
			std::memcpy(d, s, size_t(size));
		return;
	}

	float value[COMPONENTS_PER_VALUE];
	for (int i = 0; i < count; ++i, d += dstStride, s += srcStride)
	{
		// Cleared on every pass because readComponent leaves out untouched for DF_NONE, so such a
		// source writes zeros instead of the previous value.
		value[0] = value[1] = value[2] = value[3] = 0.0f;
		readComponent(srcType, s, value);
		writeComponent(dstType, d, value);
	}
}

} // gr
