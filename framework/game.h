// A game as the programs that work on its data see it (vlexport, vlimport,
// vldiff, the page's manifest): its reports in the order written, each
// with what it is as data (report_meta.h), and a run over the open image
// that reads the game's tables and names and writes any report in a data
// view. One object per game, made in its reports.cpp from its own list of
// reports, so the programs name nothing of a game by hand.
#pragma once

#include "analyzer.h"
#include "name_codes.h"
#include "report.h"
#include "report_meta.h"
#include "view.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <type_traits>

namespace framework {

struct report_info {
    const char *name;  // "vl6monparam": the file is the name and ".csv"
    const report_meta *meta;
};

// A run of a game over the open image, as the game made it.
struct game_run;

struct game_data {
    int number;  // 6: its files are vl6..., and -6 chooses it
    std::span<const report_info> reports;
    // Reads every table of the game from the open image, before anything
    // is written (a read that fails ends the program), and makes the names
    // of the run, which are read on their first lookup.
    game_run *(*start)();
    // Report number k of the list, in a data view.
    void (*write)(game_run *run, std::size_t k, report *out, view v);
    // Frees the tables and names.
    void (*finish)(game_run *run);
    // Where the name that a lookup (its tag) gives a record lies, in the
    // open image of a run.
    name_place (*name_at)(game_run *run, const void *lookup, int record);
    // A name in the game's codes (encode_name, name_codes.h), and codes
    // decoded as the game decodes a name.
    name_fit (*encode_name)(const char *text, std::size_t length, const unsigned char *now, std::size_t now_count,
                            unsigned char *codes, std::size_t room, std::size_t *count, std::size_t *at);
    char *(*decode_name)(char *out, std::size_t capacity, const unsigned char *codes, std::size_t count);
};

namespace game_detail {

template <typename Names, typename Tables>
struct run_of {
    Tables tables;
    Names *names;
};

// List: a game's reports in a data view (an array of report_entry); Read,
// NewNames and Free: its read_tables, new_names and free_tables, taking no
// arguments.
template <const auto &List, auto Read, auto NewNames, auto Free, auto NamePlace>
struct operations {
    using tables_type = decltype(Read());
    using names_type = std::remove_pointer_t<decltype(NewNames())>;
    using run = run_of<names_type, tables_type>;

    static constexpr auto infos = [] {
        std::array<report_info, std::size(List)> out{};
        for (std::size_t k = 0; k < out.size(); ++k)
            out[k] = {List[k].name, List[k].meta};
        return out;
    }();
    static game_run *start() {
        auto *r = static_cast<run *>(alloc_table(1, sizeof(run)));
        r->tables = Read();
        r->names = NewNames();
        return reinterpret_cast<game_run *>(r);
    }
    static void write(game_run *g, std::size_t k, report *out, view v) {
        auto *r = reinterpret_cast<run *>(g);
        List[k].write(out, v, *r->names, r->tables);
    }
    static name_place name_at(game_run *g, const void *lookup, int record) {
        return NamePlace(*reinterpret_cast<run *>(g)->names, lookup, record);
    }
    static void finish(game_run *g) {
        auto *r = reinterpret_cast<run *>(g);
        Free(r->tables);
        std::free(r->names);
        std::free(r);
    }
};

}  // namespace game_detail

// The game numbered `number` whose reports are List (its report_list in
// the data views), whose tables and names Read, NewNames and Free make and
// free, whose names NamePlace finds, Encode writes and Decode reads.
template <const auto &List, auto Read, auto NewNames, auto Free, auto NamePlace, auto Encode, auto Decode>
constexpr game_data make_game(int number) {
    using ops = game_detail::operations<List, Read, NewNames, Free, NamePlace>;
    return {number, ops::infos, ops::start, ops::write, ops::finish, ops::name_at, Encode, Decode};
}

}  // namespace framework
