// The engine's associative container: a chained hash table over a prime bucket ladder.
#pragma once

#include "lang/Hash.h"
#include "lang/Object.h"

#include <type_traits>
#include <utility>

namespace lang
{

/** The bucket count that follows n on the growth ladder. */
int getHashtableCapacity(int n);

/**
 * Hash table from K to V, hashed with H. The first entry of each bucket lives
 * in the bucket array; further ones hang from it in a chain, newest right after
 * the head. Entries that lose their key stay as free entries and are reused by
 * the next insertion into their bucket. The table grows one rung up the ladder
 * when count + 1 reaches the threshold, and never shrinks.
 *
 * get and operator[] may write to the table (get claims an entry for a missing
 * key); find and containsKey only read, so several threads may use those on a
 * table nobody changes.
 */
template <class K, class V, class H = Hash<K>>
class Hashtable : public Object
{
public:
	static constexpr float LOAD_FACTOR = 0.75f;

	struct Entry
	{
		K key;
		V value;
		Entry* next;
		bool used;
		int hash;  // H(key) while used, so growth and chain walks need not hash keys again

		Entry() : key(), value(), next(nullptr), used(false), hash(0) {}
	};

	class Iterator;
	class ConstIterator;

	Hashtable() :
		m_cap(0), m_table(nullptr), m_loadFactor(LOAD_FACTOR), m_count(0), m_threshold(0), m_default()
	{
	}

	Hashtable(const Hashtable& other) :
		Object(), m_cap(0), m_table(nullptr), m_loadFactor(LOAD_FACTOR), m_count(0), m_threshold(0), m_default()
	{
		*this = other;
	}

	~Hashtable() override { destroyEntries(m_table, m_cap); }

	/** Makes this a copy of other: same bucket count, keys and values. */
	Hashtable& operator=(const Hashtable& other)
	{
		if (this == &other)
			return *this;
		destroyEntries(m_table, m_cap);
		m_cap = 0;
		m_table = nullptr;
		m_loadFactor = LOAD_FACTOR;
		m_count = 0;
		m_threshold = 0;
		m_default = V();
		if (other.m_count <= 0)
			return *this;

		m_table = copyEntries(other.m_table, other.m_cap, other.m_cap);
		m_cap = other.m_cap;
		m_loadFactor = other.m_loadFactor;
		m_count = other.m_count;
		m_threshold = other.m_threshold;
		m_default = other.m_default;
		return *this;
	}

	/** Stores value under key, adding the key when it is missing. */
	void put(const K& key, const V& value)
	{
		if (m_count + 1 >= m_threshold)
		{
			// key or value may live in this table, and growth deletes its entries
			const K keyCopy(key);
			const V valueCopy(value);
			rehash();
			store(keyCopy, valueCopy);
		}
		else
		{
			store(key, value);
		}
	}

	/** The value under key; a missing key is first added with the default value. */
	V& operator[](const K& key)
	{
		Entry* e;
		if (m_count + 1 >= m_threshold)
		{
			const K keyCopy(key);
			rehash();
			e = getEntry(m_table, m_cap, keyCopy);
		}
		else
		{
			e = getEntry(m_table, m_cap, key);
		}
		markUsed(e);
		return e->value;
	}

	/**
	 * The value under key, or the default value. A miss claims a free entry of
	 * the key's bucket (it stays free), so this is not a read-only operation.
	 */
	const V& get(const K& key)
	{
		if (m_cap > 0)
		{
			Entry* e = getEntry(m_table, m_cap, key);
			if (e->used)
				return e->value;
		}
		return m_default;
	}

	/** Read-only lookup: the value under key, or null. Never inserts or claims. */
	const V* find(const K& key) const
	{
		if (m_count <= 0)
			return nullptr;
		const int h = H()(key);
		for (const Entry* e = &m_table[bucketOf(h, m_cap)]; e; e = e->next)
		{
			if (e->used && e->hash == h && e->key == key)
				return &e->value;
		}
		return nullptr;
	}

	bool containsKey(const K& key) const { return find(key) != nullptr; }

	/** Removes key and its value when present; a head entry stays as a free entry. */
	void remove(const K& key)
	{
		if (m_cap == 0)
			return;
		const int h = H()(key);
		Entry* prev = nullptr;
		for (Entry* e = &m_table[bucketOf(h, m_cap)]; e; prev = e, e = e->next)
		{
			if (e->used && e->hash == h && e->key == key)
			{
				e->used = false;
				e->value = V();
				e->key = K();
				--m_count;
				if (prev)
				{
					prev->next = e->next;
					delete e;
				}
				return;
			}
		}
	}

	/** Removes every key; the bucket array and every entry stay for reuse. */
	void clear()
	{
		for (int i = 0; i < m_cap; ++i)
		{
			for (Entry* e = &m_table[i]; e; e = e->next)
			{
				if (e->used)
				{
					e->used = false;
					e->key = K();
					e->value = V();
					--m_count;
				}
			}
		}
	}

	/** Number of keys held. */
	int size() const { return m_count; }

	/** Number of buckets; 0 before the first insertion. */
	int capacity() const { return m_cap; }

protected:
	int m_cap;
	Entry* m_table;
	float m_loadFactor;
	int m_count;
	int m_threshold;
	V m_default;

	static int bucketOf(int hash, int cap)
	{
		return (hash & 0x7fffffff) % cap;
	}

	/**
	 * The lookup-and-claim step: the used entry holding key, or else the last
	 * free entry of the key's bucket (a new one linked after the head when there
	 * is none), given key and the default value but left free.
	 */
	Entry* getEntry(Entry* table, int cap, const K& key)
	{
		const int h = H()(key);
		Entry* head = &table[bucketOf(h, cap)];
		Entry* candidate = nullptr;
		for (Entry* e = head; e; e = e->next)
		{
			if (!e->used)
				candidate = e;
			else if (e->hash == h && e->key == key)
				return e;
		}
		if (!candidate)
		{
			candidate = new Entry;
			candidate->next = head->next;
			head->next = candidate;
		}
		candidate->key = key;
		candidate->value = m_default;
		candidate->hash = h;
		return candidate;
	}

	/** Grows one rung up the ladder, moving every key into the new bucket array. */
	void rehash()
	{
		const int newCap = getHashtableCapacity(m_cap);
		Entry* table = MOVABLE ? moveEntries(newCap) : copyEntries(m_table, m_cap, newCap);
		destroyEntries(m_table, m_cap);
		m_table = table;
		m_cap = newCap;
		m_threshold = static_cast<int>(static_cast<float>(newCap) * m_loadFactor);
	}

private:
	void store(const K& key, const V& value)
	{
		Entry* e = getEntry(m_table, m_cap, key);
		e->value = value;
		markUsed(e);
	}

	void markUsed(Entry* e)
	{
		if (!e->used)
		{
			e->used = true;
			++m_count;
		}
	}

	/** Keys and values whose moves cannot fail are moved, not copied, when the table grows. */
	static constexpr bool MOVABLE =
		std::is_nothrow_move_assignable<K>::value && std::is_nothrow_move_assignable<V>::value;

	/**
	 * Where a key goes in a bucket array that holds distinct keys and no free
	 * chain entries: the bucket's head when it is free, else a new entry linked
	 * right after the head, as a claim would place it.
	 */
	static Entry* place(Entry* table, int cap, int hash)
	{
		Entry* head = &table[bucketOf(hash, cap)];
		if (!head->used)
			return head;
		Entry* e = new Entry;
		e->next = head->next;
		head->next = e;
		return e;
	}

	/**
	 * A new bucket array of cap entries holding copies of the used entries of
	 * source, bucket by bucket and each chain from its head. On failure the
	 * partial copy is freed and the source is untouched.
	 */
	static Entry* copyEntries(const Entry* source, int sourceCap, int cap)
	{
		Entry* table = new Entry[cap];
		try
		{
			for (int i = 0; i < sourceCap; ++i)
			{
				for (const Entry* e = &source[i]; e; e = e->next)
				{
					if (!e->used)
						continue;
					Entry* slot = place(table, cap, e->hash);
					slot->key = e->key;
					slot->value = e->value;
					slot->hash = e->hash;
					slot->used = true;
				}
			}
		}
		catch (...)
		{
			destroyEntries(table, cap);
			throw;
		}
		return table;
	}

	/**
	 * A new bucket array of cap entries into which every key and value of this
	 * table is moved, in the order copyEntries takes them; the moved-from
	 * entries become free. When a chain entry cannot be allocated, the keys
	 * moved so far go back into free entries of their old buckets (each left
	 * one behind), so the table is whole again when the failure propagates.
	 */
	Entry* moveEntries(int cap)
	{
		Entry* table = new Entry[cap];
		try
		{
			for (int i = 0; i < m_cap; ++i)
			{
				for (Entry* e = &m_table[i]; e; e = e->next)
				{
					if (!e->used)
						continue;
					Entry* slot = place(table, cap, e->hash);
					slot->key = std::move(e->key);
					slot->value = std::move(e->value);
					slot->hash = e->hash;
					slot->used = true;
					e->used = false;
				}
			}
		}
		catch (...)
		{
			for (int i = 0; i < cap; ++i)
			{
				for (Entry* e = &table[i]; e; e = e->next)
				{
					if (!e->used)
						continue;
					Entry* back = &m_table[bucketOf(e->hash, m_cap)];
					while (back->used)
						back = back->next;
					back->key = std::move(e->key);
					back->value = std::move(e->value);
					back->hash = e->hash;
					back->used = true;
				}
			}
			destroyEntries(table, cap);
			throw;
		}
		return table;
	}

	static void destroyEntries(Entry* table, int cap)
	{
		if (!table)
			return;
		for (int i = 0; i < cap; ++i)
		{
			Entry* e = table[i].next;
			while (e)
			{
				Entry* next = e->next;
				delete e;
				e = next;
			}
		}
		delete[] table;
	}
};

/**
 * Walks the used entries of a table: buckets in index order, each chain from
 * its head. Valid only while the table is not changed.
 */
template <class K, class V, class H>
class Hashtable<K, V, H>::Iterator
{
public:
	explicit Iterator(Hashtable& table) :
		m_table(table.m_table), m_last(table.m_cap - 1), m_index(-1), m_entry(nullptr)
	{
		next();
	}

	bool hasMore() const { return m_entry != nullptr; }
	const K& key() const { return m_entry->key; }
	V& value() const { return m_entry->value; }

	void next()
	{
		do
		{
			if (m_entry && m_entry->next)
				m_entry = m_entry->next;
			else if (m_index >= m_last)
			{
				m_entry = nullptr;
				return;
			}
			else
				m_entry = &m_table[++m_index];
		} while (!m_entry->used);
	}

private:
	Entry* m_table;
	int m_last;
	int m_index;
	Entry* m_entry;
};

/** Iterator over a constant table. */
template <class K, class V, class H>
class Hashtable<K, V, H>::ConstIterator
{
public:
	explicit ConstIterator(const Hashtable& table) :
		m_it(const_cast<Hashtable&>(table))
	{
	}

	bool hasMore() const { return m_it.hasMore(); }
	const K& key() const { return m_it.key(); }
	const V& value() const { return m_it.value(); }
	void next() { m_it.next(); }

private:
	Iterator m_it;  // reads only
};

} // lang
