// Device-independent primitive: vertex components, indices and extras kept in one block of main memory.
#include "gr/DIPrimitive.h"
#include "gr/GraphicsException.h"
#include "lang/Format.h"
#include "lang/throwError.h"
#include "lang/truncateToInt.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace gr
{

namespace
{
// Values exchanged with callers are four floats each (DF_V4_32), so VALUE_BYTES is 16 and
// readValue and the bone passes work on four slots.
const int FLOATS_PER_VALUE = 4;
const int VALUE_BYTES = FLOATS_PER_VALUE * int(sizeof(float));
// Indices are stored as 16-bit values whatever size the caller passes to setIndices.
const int INDEX_BYTES = 2;
// Centroids are formed by multiplying the sum of three corners by this constant rather than
// dividing by 3.
const float ONE_THIRD = 0.33333334f;
const int TEXCOORD_SETS = VertexFormat::TEXCOORD_SETS;

// Starting value for both m_translation and m_textureTransform; setTextureTransform sets the
// identity flag only on an exact match with these four numbers.
const float IDENTITY_TEXTURE_TRANSFORM[4] = {1.f, 0.f, 0.f, 0.f};

// The message gives the inclusive range, so a limit of 255 reads "0 to 254".
[[noreturn]] void throwBoneIndex(int index, int limit)
{
	lang::throwError(GraphicsException(lang::Format("Bone index {0} outside 0 to {1}", index, limit - 1)));
}
} // namespace

// No storage exists until init; the identity flag starts true to match the texture transform
// copied in the body.
DIPrimitive::DIPrimitive() :
	m_interleaved(false),
	m_boundingBoxFlag(0),
	m_storage(nullptr),
	m_storageSize(0),
	m_userData(nullptr),
	m_vertexCount(0),
	m_indexCount(0),
	m_vertexRangeBegin(0),
	m_vertexRangeEnd(0),
	m_indexRangeBegin(0),
	m_indexRangeEnd(0),
	m_userDataLength(0),
	m_identityTextureTransform(true)
{
	std::memcpy(m_translation, IDENTITY_TEXTURE_TRANSFORM, sizeof(m_translation));
	std::memcpy(m_textureTransform, IDENTITY_TEXTURE_TRANSFORM, sizeof(m_textureTransform));
	for (int i = 0; i < 3; ++i)
		m_boundingBoxMin[i] = m_boundingBoxMax[i] = 0.f;
}

// reset frees the user data. The qualified call runs this class's freeStorage directly, which is
// also what a virtual call would reach during destruction.
DIPrimitive::~DIPrimitive()
{
	reset();
	DIPrimitive::freeStorage();
}

// Clears counts, ranges, format and user data but leaves the storage block, translation, texture
// transform and bounding box alone; init frees the block separately.
void DIPrimitive::reset()
{
	m_userDataLength = 0;
	m_format = VertexFormat();
	m_vertexCount = 0;
	m_indexCount = 0;
	m_vertexRangeBegin = m_vertexRangeEnd = 0;
	m_indexRangeBegin = m_indexRangeEnd = 0;
	delete[] m_userData;
	m_userData = nullptr;
}

void DIPrimitive::init(const VertexFormat& format, int vertexCount, int indexCount)
{
	// 16-bit indices: larger counts would wrap and leave the storage short of what callers write.
	const int64_t bytes = int64_t(format.getVertexSize()) * vertexCount + int64_t(INDEX_BYTES) * indexCount +
		STORAGE_TABLE_BYTES;
	// Everything is validated before any state is touched, so a throw leaves the old contents
	// intact. The size must fit in an int because m_storageSize is one. Example: a 32-byte vertex,
	// 1000 vertices and 300 indices need 32000 + 600 + 64 = 32664 bytes.
	if (vertexCount < 0 || indexCount < 0 || indexCount > MAX_INDEX_COUNT || bytes > INT_MAX)
		lang::throwError(GraphicsException(
			lang::Format("Invalid primitive size: {0} vertices and {1} indices", vertexCount, indexCount)));

	reset();
	freeStorage();
	m_format = format;
	// After the check above, indexCount is at most 0xFFFF, so the mask leaves it unchanged.
	m_indexCount = indexCount & 0xFFFF;
	m_indexRangeEnd = m_indexCount;
	m_vertexCount = vertexCount;
	m_vertexRangeBegin = 0;
	m_vertexRangeEnd = vertexCount;
	m_indexRangeBegin = 0;
	// allocateStorage sizes the block from the members just set, not from its count arguments.
	allocateStorage(format, vertexCount, indexCount);
}

// Size and alignment come from m_format and the stored counts, while the present components are
// taken from the format argument; init passes the format it just copied into m_format.
void DIPrimitive::allocateStorage(const VertexFormat& format, int, int)
{
	const int64_t bytes = int64_t(m_format.getVertexSize()) * m_vertexCount + int64_t(INDEX_BYTES) * m_indexCount +
		STORAGE_TABLE_BYTES;
	// The trailing () zero-fills the block, and nothrow plus the check turns a failed allocation
	// into throwOutOfMemory.
	uint8_t* block = new (std::nothrow) uint8_t[size_t(bytes)]();
	if (!block)
		lang::throwOutOfMemory();
	m_storage = block;
	m_storageSize = int(bytes);

	const int alignment = m_format.getComponentAlignment();
	// Entries left at 0 mark absent components. Arrays start at offset 64 or later, so 0 can never
	// be a real offset.
	uint32_t table[STORAGE_TABLE_ENTRIES] = {0};
	uint32_t position = STORAGE_TABLE_BYTES;
	for (int c = 0; c < VertexFormat::COMPONENT_COUNT; ++c)
	{
		const int type = format.getDataType(c);
		if (type == VertexFormat::DF_NONE)
			continue;
		// Example: with 10 vertices and a first present component of aligned size S, that array
		// sits at 64 and the next present one at 64 + 10 * S.
		table[c] = position;
		position += uint32_t(m_vertexCount) * uint32_t(VertexFormat::getAlignedDataSize(type, alignment));
	}
	// Without indices the entry stays 0, so indexData returns null.
	if (m_indexCount > 0)
		table[INDEX_TABLE_ENTRY] = position;
	// The table fills the first 64 bytes of the block; memcpy avoids any alignment or aliasing
	// assumption.
	std::memcpy(m_storage, table, sizeof(table));
}

void DIPrimitive::freeStorage()
{
	delete[] m_storage;
	m_storage = nullptr;
	m_storageSize = 0;
}

// Returns null when there is no block, when the component is outside 0 to 12, or when its table
// entry is 0. Entry 12 (INDEX_TABLE_ENTRY) yields the index array.
uint8_t* DIPrimitive::componentData(int component) const
{
	if (!m_storage || component < 0 || component > INDEX_TABLE_ENTRY)
		return nullptr;
	uint32_t offset;
	std::memcpy(&offset, m_storage + 4 * component, sizeof(offset));
	return offset ? m_storage + offset : nullptr;
}

// Uses the same aligned size as allocateStorage, so the stride matches the layout of the array.
int DIPrimitive::componentStride(int component) const
{
	return VertexFormat::getAlignedDataSize(m_format.getDataType(component), m_format.getComponentAlignment());
}

uint8_t* DIPrimitive::indexData() const
{
	return componentData(INDEX_TABLE_ENTRY);
}

// Does no range check. The callers either check the range first or stay below m_indexCount, as
// computeKeys does with 3 * tri + corner.
uint16_t DIPrimitive::indexAt(int i) const
{
	uint16_t v;
	std::memcpy(&v, indexData() + INDEX_BYTES * i, sizeof(v));
	return v;
}

// The sum is taken in 64 bits so it cannot overflow. Example: first 8 and count 5 on 10 vertices
// gives 13 > 10 and the message "Vertices 8 to 12 outside a primitive of 10 vertices". Negative
// counts are not checked here because callers return earlier when count <= 0.
void DIPrimitive::checkVertexRange(int first, int count) const
{
	if (first < 0 || int64_t(first) + count > m_vertexCount)
		lang::throwError(GraphicsException(lang::Format(
			"Vertices {0} to {1} outside a primitive of {2} vertices", first, int64_t(first) + count - 1, m_vertexCount)));
}

void DIPrimitive::checkIndexRange(int first, int count) const
{
	if (first < 0 || int64_t(first) + count > m_indexCount)
		lang::throwError(GraphicsException(lang::Format(
			"Indices {0} to {1} outside a primitive of {2} indices", first, int64_t(first) + count - 1, m_indexCount)));
}

void DIPrimitive::setVertexPositions(int first, const float* src, int count)
{
	setVertexData(VertexFormat::COMPONENT_POSITION, first, src, VertexFormat::DF_V4_32, count);
}

// The translation is only stored for getTranslation and is never applied to the vertex data here.
void DIPrimitive::setTranslation(const float v[4])
{
	std::memcpy(m_translation, v, sizeof(m_translation));
}

void DIPrimitive::setVertexTransformedPositions(int first, const float* src, int count)
{
	setVertexData(VertexFormat::COMPONENT_TRANSFORMED_POSITION, first, src, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexNormals(int first, const float* src, int count)
{
	setVertexData(VertexFormat::COMPONENT_NORMAL, first, src, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexDiffuse(int first, const float* src, int count)
{
	setVertexData(VertexFormat::COMPONENT_DIFFUSE, first, src, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexComponent6(int first, const float* src, int count)
{
	setVertexData(VertexFormat::COMPONENT_6, first, src, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexComponent11(int first, const float* src, int count)
{
	setVertexData(VertexFormat::COMPONENT_11, first, src, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexComponent2(int first, const float* src, int count)
{
	setVertexData(VertexFormat::COMPONENT_2, first, src, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setVertexComponent3(int first, const float* src, int count)
{
	setVertexData(VertexFormat::COMPONENT_3, first, src, VertexFormat::DF_V4_32, count);
}

// An out-of-range set is ignored silently. Sets occupy consecutive components starting at
// COMPONENT_TEXCOORD0.
void DIPrimitive::setVertexTextureCoordinates(int first, int set, const float* src, int count)
{
	if (set < 0 || set >= TEXCOORD_SETS)
		return;
	setVertexData(VertexFormat::COMPONENT_TEXCOORD0 + set, first, src, VertexFormat::DF_V4_32, count);
}

void DIPrimitive::setTextureTransform(const float v[4])
{
	std::memcpy(m_textureTransform, v, sizeof(m_textureTransform));
	// Exact float equality is required, so a near-identity transform clears the flag.
	m_identityTextureTransform = v[0] == 1.f && v[1] == 0.f && v[2] == 0.f && v[3] == 0.f;
}

// An invalid component, a count of zero or less, or an absent component returns before the range
// check, so only a present component can throw. The source is read as tightly packed values of
// srcType and converted to the stored type at the component's stride.
void DIPrimitive::setVertexData(int component, int first, const void* src, int srcType, int count)
{
	if (component < 0 || component >= VertexFormat::COMPONENT_COUNT || count <= 0)
		return;
	uint8_t* data = componentData(component);
	if (!data)
		return;
	checkVertexRange(first, count);
	const int stride = componentStride(component);
	VertexFormat::copyComponents(data + int64_t(first) * stride, stride, m_format.getDataType(component), src,
		VertexFormat::getDataSize(srcType), srcType, count);
}

void DIPrimitive::getVertexPositions(int first, float* dst, int count)
{
	getVertexData(VertexFormat::COMPONENT_POSITION, first, dst, count);
}

void DIPrimitive::getVertexNormals(int first, float* dst, int count)
{
	getVertexData(VertexFormat::COMPONENT_NORMAL, first, dst, count);
}

void DIPrimitive::getVertexDiffuse(int first, float* dst, int count)
{
	getVertexData(VertexFormat::COMPONENT_DIFFUSE, first, dst, count);
}

void DIPrimitive::getVertexComponent6(int first, float* dst, int count)
{
	getVertexData(VertexFormat::COMPONENT_6, first, dst, count);
}

void DIPrimitive::getVertexComponent11(int first, float* dst, int count)
{
	getVertexData(VertexFormat::COMPONENT_11, first, dst, count);
}

void DIPrimitive::getVertexComponent2(int first, float* dst, int count)
{
	getVertexData(VertexFormat::COMPONENT_2, first, dst, count);
}

void DIPrimitive::getVertexComponent3(int first, float* dst, int count)
{
	getVertexData(VertexFormat::COMPONENT_3, first, dst, count);
}

void DIPrimitive::getVertexTextureCoordinates(int first, int set, float* dst, int count)
{
	if (set < 0 || set >= TEXCOORD_SETS)
		return;
	getVertexData(VertexFormat::COMPONENT_TEXCOORD0 + set, first, dst, count);
}

// Unlike setVertexData, the range is checked first, and dst always receives count * 16 bytes:
// converted values, or zeros for an absent component.
void DIPrimitive::getVertexData(int component, int first, float* dst, int count)
{
	if (count <= 0)
		return;
	checkVertexRange(first, count);
	// Components from COMPONENT_COUNT upwards are mapped to -1, so asking for component 12 yields
	// zeros instead of reading the index array.
	const uint8_t* data = componentData(component < VertexFormat::COMPONENT_COUNT ? component : -1);
	if (!data)
	{
		std::memset(dst, 0, size_t(count) * VALUE_BYTES);
		return;
	}
	const int stride = componentStride(component);
	VertexFormat::copyComponents(dst, VALUE_BYTES, VertexFormat::DF_V4_32, data + int64_t(first) * stride, stride,
		m_format.getDataType(component), count);
}

// Source index sizes other than 1, 2 or 4 are ignored. 1-byte values are widened and 4-byte values
// keep their low 16 bits, so 70000 is stored as 4464. With no indices, checkIndexRange throws for
// any positive count, so out is never null.
void DIPrimitive::setIndices(int first, const void* src, int srcIndexSize, int count)
{
	if (count <= 0 || (srcIndexSize != 1 && srcIndexSize != 2 && srcIndexSize != 4))
		return;
	checkIndexRange(first, count);
	uint8_t* out = indexData() + INDEX_BYTES * first;
	const uint8_t* in = static_cast<const uint8_t*>(src);
	if (srcIndexSize == 2)
	{
		std::memcpy(out, in, size_t(count) * INDEX_BYTES);
		return;
	}
	for (int i = 0; i < count; ++i)
	{
		uint16_t v;
		if (srcIndexSize == 1)
			v = in[i];
		else
		{
			uint32_t wide;
			// memcpy reads the 32-bit value without assuming the source is aligned.
			std::memcpy(&wide, in + 4 * i, sizeof(wide));
			v = uint16_t(wide);
		}
		std::memcpy(out + INDEX_BYTES * i, &v, sizeof(v));
	}
}

void DIPrimitive::setIndices(int first, const int* src, int count)
{
	// Where int is 4 bytes this takes the truncating 4-byte path of the general overload.
	setIndices(first, src, int(sizeof(int)), count);
}

// Stored values are unsigned 16-bit, so results lie in 0 to 65535.
void DIPrimitive::getIndices(int first, int* dst, int count)
{
	if (count <= 0)
		return;
	checkIndexRange(first, count);
	for (int i = 0; i < count; ++i)
		dst[i] = indexAt(first + i);
}

// The pointer aliases the storage block, and it remains valid only until the next init or
// destruction. An absent or invalid component gives null and a stride of 0.
void DIPrimitive::getVertexPointer(int component, void** data, int* stride)
{
	uint8_t* p = component >= 0 && component < VertexFormat::COMPONENT_COUNT ? componentData(component) : nullptr;
	*data = p;
	*stride = p ? componentStride(component) : 0;
}

// The pointer is null when the primitive has no indices; the size is always 2.
void DIPrimitive::getIndexPointer(uint16_t** data, int* indexSize)
{
	*data = reinterpret_cast<uint16_t*>(indexData());
	*indexSize = INDEX_BYTES;
}

// The box is only stored; getBoundingBoxCentre computes its own box from the positions.
void DIPrimitive::setBoundingBox(const float min[3], const float max[3], int flag)
{
	std::memcpy(m_boundingBoxMin, min, sizeof(m_boundingBoxMin));
	std::memcpy(m_boundingBoxMax, max, sizeof(m_boundingBoxMax));
	m_boundingBoxFlag = flag;
}

void DIPrimitive::setUserData(const void* data, int length)
{
	delete[] m_userData;
	m_userData = nullptr;
	// Only the low 8 bits of the length are recorded, while the buffer holds the full length. Old
	// data is freed first, and on a failed allocation the primitive is left with no data and
	// length 0.
	m_userDataLength = uint8_t(length & 0xFF);
	if (length > 0)
	{
		m_userData = new (std::nothrow) uint8_t[size_t(length)];
		if (!m_userData)
		{
			m_userDataLength = 0;
			lang::throwOutOfMemory();
		}
		std::memcpy(m_userData, data, size_t(length));
	}
}

// Replaces the bone indices in COMPONENT_3 with positions in a sorted list of the bones actually
// used, stored as the user data. A slot counts as used when its weight in COMPONENT_2 is above 0.
// Example: weights (0.5, 0.5, 0, 0) with bones (7, 3, 9, 0) give the list [3, 7] and new bones (1,
// 0, 0, 0).
void DIPrimitive::remapBoneIndices()
{
	const int boneComponent = VertexFormat::COMPONENT_3;
	if (m_format.getDataType(boneComponent) == VertexFormat::DF_NONE)
		return;

	// Find the used bones first, so that a bad index leaves the primitive as it was.
	bool used[MAX_BONES] = {false};
	int usedCount = 0;
	float weights[FLOATS_PER_VALUE];
	float bones[FLOATS_PER_VALUE];
	for (int v = 0; v < m_vertexCount; ++v)
	{
		readValue(VertexFormat::COMPONENT_2, v, weights);
		readValue(boneComponent, v, bones);
		for (int k = 0; k < FLOATS_PER_VALUE; ++k)
		{
			// The negated comparison also skips NaN weights.
			if (!(weights[k] > 0.f))
				continue;
			const int bone = lang::truncateToInt(bones[k]);
			if (bone < 0 || bone >= MAX_BONES)
				throwBoneIndex(bone, MAX_BONES);
			if (!used[bone])
			{
				used[bone] = true;
				++usedCount;
			}
		}
	}

	// With no used bones the list stays null, and the user data becomes null with length 0.
	uint8_t* list = nullptr;
	if (usedCount > 0)
	{
		list = new (std::nothrow) uint8_t[size_t(usedCount)];
		if (!list)
			lang::throwOutOfMemory();
	}
	// Maps each old bone index to its slot in the list; bones that are not used keep 0.
	uint8_t position[MAX_BONES] = {0};
	for (int bone = 0, n = 0; bone < MAX_BONES; ++bone)
	{
		if (used[bone])
		{
			list[n] = uint8_t(bone);
			position[bone] = uint8_t(n++);
		}
	}
	// The user data is swapped in only after the scan has passed, and the old data is freed.
	delete[] m_userData;
	m_userData = list;
	// usedCount is at most MAX_BONES (255), so it fits in the 8-bit length.
	m_userDataLength = uint8_t(usedCount);

	for (int v = 0; v < m_vertexCount; ++v)
	{
		readValue(boneComponent, v, bones);
		for (int k = 0; k < FLOATS_PER_VALUE; ++k)
		{
			// Unweighted slots may hold anything; outside the table they count as "not used".
			const int bone = lang::truncateToInt(bones[k]);
			bones[k] = bone >= 0 && bone < MAX_BONES ? float(position[bone]) : 0.f;
		}
		// Writes back through setVertexData, which converts to the stored type. v is always inside
		// the vertex range.
		setVertexData(boneComponent, v, bones, VertexFormat::DF_V4_32, 1);
	}
}

// out is zeroed first so that an absent component reads as zeros. The vertex is not range-checked.
void DIPrimitive::readValue(int component, int vertex, float out[4]) const
{
	out[0] = out[1] = out[2] = out[3] = 0.f;
	const uint8_t* data = componentData(component);
	if (data)
		VertexFormat::readComponent(m_format.getDataType(component), data + int64_t(vertex) * componentStride(component),
			out);
}

void DIPrimitive::readPosition(int vertex, float out[3]) const
{
	float value[FLOATS_PER_VALUE];
	readValue(VertexFormat::COMPONENT_POSITION, vertex, value);
	out[0] = value[0];
	out[1] = value[1];
	out[2] = value[2];
}

// With no vertices, lo is FLT_MAX and hi is -FLT_MAX, and each pair sums to 0, so the centre is 0.
// Example: x values from -2 to 6 give a centre x of 2.
void DIPrimitive::getBoundingBoxCentre(float centre[3]) const
{
	float lo[3] = {FLT_MAX, FLT_MAX, FLT_MAX};
	float hi[3] = {-FLT_MAX, -FLT_MAX, -FLT_MAX};
	float p[3];
	for (int v = 0; v < m_vertexCount; ++v)
	{
		readPosition(v, p);
		for (int k = 0; k < 3; ++k)
		{
			lo[k] = std::min(lo[k], p[k]);
			hi[k] = std::max(hi[k], p[k]);
		}
	}
	for (int k = 0; k < 3; ++k)
		centre[k] = (lo[k] + hi[k]) / 2.f;
}

// For each triangle the key is the squared 4D distance between its transformed centroid and
// (refPoint, 1); the square root is skipped because it would not change the order. order is filled
// with 0 to triangles - 1 for the sort.
void DIPrimitive::computeKeys(const float refPoint[3], const lang::Matrix4x4& transform,
	const lang::Matrix4x4* bones, int boneCount, int triangles, float* keys, uint16_t* order) const
{
	// Skinning needs bones, a positive bone count and a weight component. An absent bone component
	// reads as zeros, which selects bone 0.
	const bool skinned = bones && boneCount > 0 && m_format.getDataType(VertexFormat::COMPONENT_2) != VertexFormat::DF_NONE;
	const float* t = transform.data();
	float weight[FLOATS_PER_VALUE];
	float boneIndex[FLOATS_PER_VALUE];

	for (int tri = 0; tri < triangles; ++tri)
	{
		float c[3] = {0.f, 0.f, 0.f};
		float x, y, z, w;
		if (!skinned)
		{
			for (int corner = 0; corner < 3; ++corner)
			{
				const int vertex = indexAt(3 * tri + corner);
				// Stored indices are unsigned, so only the upper bound needs checking.
				if (vertex >= m_vertexCount)
					lang::throwError(GraphicsException(lang::Format(
						"Index {0} outside a primitive of {1} vertices", vertex, m_vertexCount)));
				float p[3];
				readPosition(vertex, p);
				c[0] += p[0];
				c[1] += p[1];
				c[2] += p[2];
			}
			c[0] *= ONE_THIRD;
			c[1] *= ONE_THIRD;
			c[2] *= ONE_THIRD;
			// Element 3 of each row of four acts as the translation, so a transform with t[3] = 5
			// moves x by 5. w enters the key through dw, so it matters only for a projective
			// transform.
			x = t[0] * c[0] + t[1] * c[1] + t[2] * c[2] + t[3];
			y = t[4] * c[0] + t[5] * c[1] + t[6] * c[2] + t[7];
			z = t[8] * c[0] + t[9] * c[1] + t[10] * c[2] + t[11];
			w = t[12] * c[0] + t[13] * c[1] + t[14] * c[2] + t[15];
		}
		else
		{
			// The transform argument is not applied on this path, and w is fixed at 1.
			for (int corner = 0; corner < 3; ++corner)
			{
				const int vertex = indexAt(3 * tri + corner);
				if (vertex >= m_vertexCount)
					lang::throwError(GraphicsException(lang::Format(
						"Index {0} outside a primitive of {1} vertices", vertex, m_vertexCount)));
				float p[3];
				readPosition(vertex, p);
				readValue(VertexFormat::COMPONENT_2, vertex, weight);
				readValue(VertexFormat::COMPONENT_3, vertex, boneIndex);
				// Only the first two bone slots are used, and their weights are weight[0] and 1 -
				// weight[0]; the stored second weight is ignored.
				const int i = lang::truncateToInt(boneIndex[0]);
				const int j = lang::truncateToInt(boneIndex[1]);
				if (i < 0 || i >= boneCount)
					throwBoneIndex(i, boneCount);
				if (j < 0 || j >= boneCount)
					throwBoneIndex(j, boneCount);
				const float* bi = bones[i].data();
				const float* bj = bones[j].data();
				const float wi = weight[0];
				const float wj = 1.f - wi;
				for (int k = 0; k < 3; ++k)
				{
					// For the bone matrices the translation is read from elements 12 to 14.
					const float a = bi[4 * k] * p[0] + bi[4 * k + 1] * p[1] + bi[4 * k + 2] * p[2] + bi[12 + k];
					const float b = bj[4 * k] * p[0] + bj[4 * k + 1] * p[1] + bj[4 * k + 2] * p[2] + bj[12 + k];
					c[k] += (wi * a + wj * b) * ONE_THIRD;
				}
			}
			x = c[0];
			y = c[1];
			z = c[2];
			w = 1.f;
		}
		const float dx = x - refPoint[0];
		const float dy = y - refPoint[1];
		const float dz = z - refPoint[2];
		const float dw = w - 1.f;
		const float key = dx * dx + dy * dy + dz * dz + dw * dw;
		// A NaN key would break the ordering the sort relies on: it counts as farthest.
		keys[tri] = std::isnan(key) ? FLT_MAX : key;
		order[tri] = uint16_t(tri);
	}
}

void DIPrimitive::sortTriangles(const float refPoint[3], const lang::Matrix4x4& transform,
	const lang::Matrix4x4* bones, int boneCount, SortBuffer& buffer, bool farthestFirst)
{
	// Leftover indices that do not form a whole triangle are neither keyed nor moved; for example,
	// 10 indices give 3 triangles and index 9 stays where it is.
	const int triangles = m_indexCount / 3;
	if (triangles <= 0)
		return;
	// keys, order and scratch are taken only after reserve, so they refer to storage the buffer
	// holds for these counts.
	buffer.reserve(m_indexCount + triangles, triangles);
	float* keys = buffer.keys();
	uint16_t* order = buffer.order();
	computeKeys(refPoint, transform, bones, boneCount, triangles, keys, order);

	// std::sort is not stable, so triangles with equal keys may change their relative order.
	if (farthestFirst)
		std::sort(order, order + triangles, [keys](uint16_t a, uint16_t b) { return keys[a] > keys[b]; });
	else
		std::sort(order, order + triangles, [keys](uint16_t a, uint16_t b) { return keys[a] < keys[b]; });

	uint8_t* indices = indexData();
	uint16_t* scratch = buffer.scratch();
	// Triangles are gathered into scratch and then copied back, because moving them in place would
	// overwrite triangles that are not yet copied.
	for (int t = 0; t < triangles; ++t)
		std::memcpy(scratch + 3 * t, indices + 3 * INDEX_BYTES * order[t], 3 * INDEX_BYTES);
	std::memcpy(indices, scratch, size_t(3 * triangles) * INDEX_BYTES);
}

// Largest key first, so the farthest triangles come first.
void DIPrimitive::sortBackToFront(const float refPoint[3], const lang::Matrix4x4& transform,
	const lang::Matrix4x4* bones, int boneCount, SortBuffer& buffer)
{
	sortTriangles(refPoint, transform, bones, boneCount, buffer, true);
}

// Smallest key first, so the nearest triangles come first.
void DIPrimitive::sortFrontToBack(const float refPoint[3], const lang::Matrix4x4& transform,
	const lang::Matrix4x4* bones, int boneCount, SortBuffer& buffer)
{
	sortTriangles(refPoint, transform, bones, boneCount, buffer, false);
}

// Uses the centre of the positions' box with an identity transform and no bones, so triangles
// farthest from the centre come first.
void DIPrimitive::sortOutsideIn(SortBuffer& buffer)
{
	float centre[3];
	getBoundingBoxCentre(centre);
	sortTriangles(centre, lang::Matrix4x4(1.f), nullptr, 0, buffer, true);
}

// Same reference point, but triangles nearest the centre come first.
void DIPrimitive::sortInsideOut(SortBuffer& buffer)
{
	float centre[3];
	getBoundingBoxCentre(centre);
	sortTriangles(centre, lang::Matrix4x4(1.f), nullptr, 0, buffer, false);
}

} // gr
