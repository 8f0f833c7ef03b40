// Record layouts: where each stored value of a record lies in its bytes,
// as data. A game's readers unpack its records from these, and vlimport
// packs a changed value back into the same bits, so a value is placed in
// one line for both.
//
// A record is a little-endian bit string: bit n of it is bit n % 8 of byte
// n / 8. A value takes a run of bits (`bits`): from bit `shift` of byte
// `byte` on, `width` bits, its lowest first. A value too wide for the room
// it has is kept in two runs, its low bits and then its high bits
// elsewhere (`high`). The values of a block's slots are runs one after
// another, each `slot_bits` bits after the one before. Most values lie in
// the record itself; a run may lie in a table of its own that has an entry
// per record (game 5's item prices, game 1's group levels), and a value may
// lie in another record that the record names (a spell's shared range
// record).
#pragma once

#include "cli.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

namespace framework {

// A value that the program fixes for one record, whatever its record
// holds: the member (its tag, below) and the record's number.
struct fixed_value {
    const void *member;
    int record;
    std::int32_t value;
};

// A table of records back to back from a ROM offset; records_at, where
// given, holds the ROM offset of each record instead (map regions of
// different sizes); fixed, the values the program fixes for some records.
struct table_place {
    std::int64_t offset;
    int record_size;
    int count;
    const std::int64_t *records_at = nullptr;
    std::span<const fixed_value> fixed = {};

    constexpr std::int64_t record(int k) const {
        return records_at != nullptr ? records_at[k] : offset + std::int64_t{k} * record_size;
    }
};

// A run of bits: from bit `shift` of byte `byte` on, `width` bits (at most
// 32), its lowest first; in the record itself, or in entry k of the table
// `in` for record k.
struct bits {
    int byte;
    int shift;
    int width;
    const table_place *in = nullptr;

    constexpr int first_bit() const { return byte * 8 + shift; }
};

// A value whose stored bits are a code rather than the number itself. A
// code may read another value of the same record (`other`, by its member's
// tag; the value is then that member's, else 0), which the layout lists
// first: game 5 keeps a range's high end as its width from the low end.
struct value_code {
    // The value of stored bits.
    std::int64_t (*decode)(std::int64_t raw, std::int64_t other);
    // The stored bits of a value, given the bits it holds now: false when
    // the value has no code, with the reason (an English phrase) in why.
    bool (*encode)(std::int64_t value, std::int64_t now, std::int64_t other, std::int64_t *raw, const char **why);
    // The smallest and the largest value that has a code.
    std::int64_t least;
    std::int64_t most;
    const void *other = nullptr;
};

// A value kept in another record that the record names: the record of
// `table` whose number the bits `index` of the record hold, or, where the
// program fixes it, entry k of `fixed` for record k. A number past the
// table names none: the value is then not stored (it shows as 0).
struct via_record {
    bits index;
    const table_place *table;
    const int *fixed = nullptr;
};

// Where one stored value lies: its run of bits, or two (low, then high),
// those of slot k of a block k * slot_bits on; two's complement or not;
// its code, where its bits are one; the record it lies in, where that is
// another record than the one it belongs to.
struct stored_place {
    bits low;
    bits high = {0, 0, 0};
    int slot_bits = 0;
    bool is_signed = false;
    const value_code *code = nullptr;
    const via_record *via = nullptr;

    constexpr int width() const { return low.width + high.width; }
};

// A stored value of a record and the member of the unpacked record it goes
// into. The member is known by its tag (member_tag or element_tag below),
// which a report column also names, so that a column knows where its value
// is stored.
template <typename Record>
struct stored {
    const void *member;
    std::int32_t *(*into)(Record &, int element);
    int elements;  // 1; or the slots of an array member, each slot_bits on
    stored_place place;

    // The value in two runs: low as given, then high.
    constexpr stored then(bits high) const {
        stored s = *this;
        s.place.high = high;
        return s;
    }
    // A two's complement number of its width.
    constexpr stored as_signed() const {
        stored s = *this;
        s.place.is_signed = true;
        return s;
    }
    constexpr stored coded(const value_code &c) const {
        stored s = *this;
        s.place.code = &c;
        return s;
    }
    constexpr stored in_record_named_by(const via_record &v) const {
        stored s = *this;
        s.place.via = &v;
        return s;
    }
};

// A record type's layout: every stored value of it. Each game gives the
// layout of its record types (layouts.h in its folder); a record without
// one has no stored values.
template <typename Record>
inline constexpr std::span<const stored<Record>> layout_of = {};

// The tag of a record member, and of element I of an array member: an
// object whose address stands for the member while compiling.
template <auto Member>
inline constexpr char member_tag = 0;
template <auto Member, std::size_t I>
inline constexpr char element_tag = 0;

namespace layout_detail {

template <auto Member, typename Record>
std::int32_t *member_of(Record &r, int) {
    return &(r.*Member);
}
template <auto Member, std::size_t I, typename Record>
std::int32_t *element_of(Record &r, int) {
    return &(r.*Member)[I];
}
template <auto Member, typename Record>
std::int32_t *slot_of(Record &r, int k) {
    return &(r.*Member)[k];
}

template <typename>
struct member_class;
template <typename C, typename T>
struct member_class<T C::*> {
    using type = C;
    using value = T;
};

}  // namespace layout_detail

// The stored value that goes into the member Member: at(&record::hp)
// would not be a constant, so the member is a template argument.
template <auto Member>
constexpr auto at(int byte, int shift, int width) {
    using Record = typename layout_detail::member_class<decltype(Member)>::type;
    return stored<Record>{&member_tag<Member>, layout_detail::member_of<Member, Record>, 1, {{byte, shift, width}}};
}
// ... into element I of the array member Member.
template <auto Member, std::size_t I>
constexpr auto at(int byte, int shift, int width) {
    using Record = typename layout_detail::member_class<decltype(Member)>::type;
    return stored<Record>{&element_tag<Member, I>, layout_detail::element_of<Member, I, Record>, 1,
                          {{byte, shift, width}}};
}
// ... into every element of the array member Member, the values of a
// block's slots: slot k from bit k * slot_bits on.
template <auto Member>
constexpr auto slots_at(int byte, int shift, int width, int slot_bits) {
    using Record = typename layout_detail::member_class<decltype(Member)>::type;
    using Array = typename layout_detail::member_class<decltype(Member)>::value;
    stored<Record> s{&member_tag<Member>, layout_detail::slot_of<Member, Record>,
                     static_cast<int>(std::extent_v<Array>), {{byte, shift, width}}};
    s.place.slot_bits = slot_bits;
    return s;
}
// ... into each element of the array member Member, element I at runs[I].
template <auto Member, std::size_t N>
consteval auto elements_at(const bits (&runs)[N]) {
    using Record = typename layout_detail::member_class<decltype(Member)>::type;
    return [&]<std::size_t... I>(std::index_sequence<I...>) consteval {
        return std::array<stored<Record>, N>{
            stored<Record>{&element_tag<Member, I>, layout_detail::element_of<Member, I, Record>, 1, {runs[I]}}...};
    }(std::make_index_sequence<N>{});
}
// A value whose runs all lie in tables of their own.
template <auto Member>
constexpr auto at(bits run) {
    using Record = typename layout_detail::member_class<decltype(Member)>::type;
    return stored<Record>{&member_tag<Member>, layout_detail::member_of<Member, Record>, 1, {run}};
}

// The bits of a run, read from the bytes it lies in (byte 0 of the record
// at b), and written there with every other bit left as it was.
inline std::uint32_t get_bits(const unsigned char *b, bits r) {
    const unsigned char *p = b + r.byte;
    std::uint64_t v = 0;
    for (int k = 0; k * 8 < r.shift + r.width; ++k)
        v |= std::uint64_t{p[k]} << (8 * k);
    return static_cast<std::uint32_t>((v >> r.shift) & ((std::uint64_t{1} << r.width) - 1));
}
inline void put_bits(unsigned char *b, bits r, std::uint32_t value) {
    unsigned char *p = b + r.byte;
    std::uint64_t mask = ((std::uint64_t{1} << r.width) - 1) << r.shift;
    std::uint64_t v = (std::uint64_t{value} << r.shift) & mask;
    for (int k = 0; k * 8 < r.shift + r.width; ++k) {
        auto m = static_cast<unsigned char>(mask >> (8 * k));
        p[k] = static_cast<unsigned char>((p[k] & ~m) | (v >> (8 * k)));
    }
}

// The raw bits of a value from its runs, and the value they stand for.
inline std::int64_t join_runs(std::uint32_t low, std::uint32_t high, int low_width) {
    return std::int64_t{low} | (std::int64_t{high} << low_width);
}
inline std::int64_t decoded(const stored_place &s, std::int64_t raw, std::int64_t other = 0) {
    if (s.code != nullptr)
        return s.code->decode(raw, other);
    if (s.is_signed && (raw >> (s.width() - 1)) != 0)
        return raw - (std::int64_t{1} << s.width());
    return raw;
}

// The raw bits of slot k of a value from the record at b (the record it
// lies in), its runs joined.
inline std::int64_t raw_bits(const stored_place &s, const unsigned char *b, int k = 0) {
    bits low = s.low;
    low.byte += (low.shift + k * s.slot_bits) / 8;
    low.shift = (low.shift + k * s.slot_bits) % 8;
    std::uint32_t high = s.high.width > 0 ? get_bits(b, s.high) : 0;
    return join_runs(get_bits(b, low), high, low.width);
}

// The value, already unpacked, that a code reads besides its own bits.
template <typename Record>
std::int64_t other_value(const stored<Record> &s, Record &r, int k) {
    if (s.place.code == nullptr || s.place.code->other == nullptr)
        return 0;
    for (const stored<Record> &o : layout_of<Record>)
        if (o.member == s.place.code->other)
            return *o.into(r, k);
    return 0;
}

// Unpacks the values of a record that lie in the record itself (b is its
// first byte) into the members its layout names.
template <typename Record>
void unpack(const unsigned char *b, Record *r) {
    for (const stored<Record> &s : layout_of<Record>) {
        if (s.place.low.in != nullptr || s.place.high.in != nullptr || s.place.via != nullptr)
            continue;
        for (int k = 0; k < s.elements; ++k)
            *s.into(*r, k) = static_cast<std::int32_t>(decoded(s.place, raw_bits(s.place, b, k), other_value(s, *r, k)));
    }
}

// Unpacks the values of a record that lie in the other record that `via`
// names (b is that record's first byte).
template <typename Record>
void unpack_via(const unsigned char *b, Record *r, const via_record &via) {
    for (const stored<Record> &s : layout_of<Record>) {
        if (s.place.via != &via)
            continue;
        for (int k = 0; k < s.elements; ++k)
            *s.into(*r, k) = static_cast<std::int32_t>(decoded(s.place, raw_bits(s.place, b, k), other_value(s, *r, k)));
    }
}

}  // namespace framework
