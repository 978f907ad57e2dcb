#pragma once
// A flat multimap from 64-bit hashes to ids: no allocation per entry, so indexes over a million
// records load fast. Callers check each candidate against the record, so hash collisions are harmless.

#include "store/crkDefs.h"

#include <vector>

class TIdIndex
{
public:
    void clear()
    {
        m_slots.clear();
        m_used = 0;
        m_live = 0;
    }

    void reserve(size_t n)
    {
        size_t cap = 16;
        while (cap < n * 2)
            cap *= 2;
        if (cap > m_slots.size())
            rehash(cap);
    }

    void insert(quint64 hash, TId id)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            rehash(std::max<size_t>(16, m_live * 2 + 2 > m_slots.size() / 2 ? m_slots.size() * 2 : m_slots.size()));
        size_t i = hash & (m_slots.size() - 1);
        while (m_slots[i].id > 0)
            i = (i + 1) & (m_slots.size() - 1);
        if (m_slots[i].id == kEmpty)
            ++m_used;
        m_slots[i] = {hash, id};
        ++m_live;
    }

    void erase(quint64 hash, TId id)
    {
        if (m_slots.empty())
            return;
        for (size_t i = hash & (m_slots.size() - 1); m_slots[i].id != kEmpty; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].id == id && m_slots[i].hash == hash) {
                m_slots[i].id = kTombstone;
                --m_live;
                return;
            }
        }
    }

    // Calls f(id) for every id stored under hash.
    template <typename F> void forEach(quint64 hash, F &&f) const
    {
        if (m_slots.empty())
            return;
        for (size_t i = hash & (m_slots.size() - 1); m_slots[i].id != kEmpty; i = (i + 1) & (m_slots.size() - 1))
            if (m_slots[i].id > 0 && m_slots[i].hash == hash)
                f(m_slots[i].id);
    }

private:
    static constexpr TId kEmpty = 0;
    static constexpr TId kTombstone = -1;
    struct Slot
    {
        quint64 hash = 0;
        TId id = kEmpty;
    };

    void rehash(size_t cap)
    {
        std::vector<Slot> old;
        old.swap(m_slots);
        m_slots.assign(cap, Slot {});
        m_used = 0;
        m_live = 0;
        for (const Slot &s : old)
            if (s.id > 0)
                insert(s.hash, s.id);
    }

    std::vector<Slot> m_slots; // size is a power of two
    size_t m_used = 0; // live entries and tombstones
    size_t m_live = 0;
};
