#include "package.h"

#include "framework/export.h"
#include "framework/utf8.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace cartridges {

namespace {

using framework::column_kind;
using framework::csv_field;
using framework::json_string;
using framework::column_meta;
using framework::report;
using framework::report_meta;
using framework::report_text;
using framework::report_write;

void text(report *out, std::string_view s) { report_write(out, s.data(), s.size()); }

void decimal(report *out, std::int64_t n) {
    char digits[24];
    int length = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(n));
    report_write(out, digits, static_cast<std::size_t>(length));
}

// The column that record numbers of a report are: its first key column
// that is not a slot's ("no").
const column_meta *record_key(const report_meta &meta) {
    for (const column_meta &c : meta.columns)
        if (c.row_key && !c.slot)
            return &c;
    return nullptr;
}

// The key columns of a report, in order.
std::vector<const column_meta *> key_columns(const report_meta &meta) {
    std::vector<const column_meta *> keys;
    for (const column_meta &c : meta.columns)
        if (c.row_key)
            keys.push_back(&c);
    return keys;
}

const report_meta *meta_named(const framework::game_data &game, const char *name) {
    for (const framework::report_info &r : game.reports)
        if (std::strcmp(r.name, name) == 0)
            return &r.meta();
    return nullptr;
}

// A resource of the package, or a table of the SQL file: a report of the
// game or the image's facts.
struct table_info {
    std::string name;
    const report_meta *meta;
};

std::vector<table_info> tables_of(const cartridge &c, const framework::game_data &game) {
    std::vector<table_info> tables{{cartridge_stem(c) + "image", &framework::image_facts_meta()}};
    for (const framework::report_info &r : game.reports)
        tables.push_back({r.name, &r.meta()});
    return tables;
}

const char *type_name(field_type t) {
    return t == field_type::integer ? "integer" : t == field_type::boolean ? "boolean" : "string";
}

}  // namespace

std::string utf8_of_sjis(const char *sjis) {
    std::size_t n = std::strlen(sjis);
    std::string s(framework::utf8_bound(n), '\0');
    s.resize(framework::sjis_to_utf8(sjis, n, s.data()));
    return s;
}

std::vector<field_info> fields_of(const report_meta &meta) {
    std::vector<field_info> fields;
    for (const report_key &k : keys_of(meta)) {
        const column_meta &c = *k.column;
        field_info f{k, field_type::integer, utf8_of_sjis(c.heading), false, 0, 0};
        if (c.kind == column_kind::label || k.name)
            f.type = field_type::string;
        else if (c.kind == column_kind::marked)
            f.type = field_type::boolean;
        if (c.stored != nullptr && f.type == field_type::integer && !k.name) {
            f.ranged = true;
            framework::export_detail::value_range(c, f.minimum, f.maximum);
            // A value the program fixes for a record is that record's.
            for (const framework::fixed_value &v : c.fixed) {
                f.minimum = std::min<std::int64_t>(f.minimum, v.value);
                f.maximum = std::max<std::int64_t>(f.maximum, v.value);
            }
        }
        fields.push_back(std::move(f));
    }
    // Two columns under one heading: each title says which it is.
    std::vector<std::string> headings;
    for (const field_info &f : fields)
        headings.push_back(f.title);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const column_meta &c = *fields[i].key.column;
        bool shared = false, with_block = false, with_text = false;
        for (std::size_t j = 0; j < fields.size(); ++j) {
            if (j == i || headings[j] != headings[i])
                continue;
            shared = true;
            with_block = with_block || !fields[j].key.column->slot;
            with_text = with_text || fields[j].type == field_type::string;
        }
        if (!shared)
            continue;
        if (c.kind == column_kind::reference && !fields[i].key.name)
            fields[i].title += "(番号)";
        else if (c.slot && with_block)
            fields[i].title += "(スロット)";
        else if (fields[i].type != field_type::string && with_text && c.kind != column_kind::reference)
            fields[i].title += "(コード)";
    }
    // Any that still share one are told apart by their keys.
    for (std::size_t i = 0; i < fields.size(); ++i)
        for (std::size_t j = i + 1; j < fields.size(); ++j)
            if (fields[j].title == fields[i].title)
                fields[j].title += "(" + fields[j].key.key + ")";
    return fields;
}

const framework::report_info *foreign_key_of(const column_meta &c, const framework::game_data &game) {
    if (c.refers == nullptr || c.refers_in_part)
        return nullptr;
    for (const framework::report_info &r : game.reports)
        if (std::strcmp(r.name, c.refers) == 0 && record_key(r.meta()) != nullptr)
            return &r;
    return nullptr;
}

std::string cartridge_stem(const cartridge &c) {
    std::string file = c.facts_file;
    return file.substr(0, file.size() - std::strlen("image.csv"));
}

report_rows facts_rows(const framework::image_facts &facts) {
    std::string csv;
    report *out = framework::report_into(csv);
    framework::write_image_facts(out, framework::view::csv, facts);
    framework::report_end(out);
    return rows_from_csv(keys_of(framework::image_facts_meta()), csv, "the image's facts");
}

// ---- The data package ----------------------------------------------------------

namespace {

void json_list(report *out, const std::vector<std::string> &items) {
    text(out, "[");
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text(out, ", ");
        json_string(out, items[i]);
    }
    text(out, "]");
}

void write_resource(report *out, const table_info &t, const framework::game_data &game) {
    text(out, "{\"name\": ");
    json_string(out, t.name);
    text(out, ", \"path\": ");
    json_string(out, t.name + ".csv");
    report_text(out, ", \"profile\": \"tabular-data-resource\", \"format\": \"csv\", \"mediatype\": \"text/csv\", "
                     "\"encoding\": \"utf-8\",\n\"schema\": {\"fields\": [");
    std::vector<field_info> fields = fields_of(*t.meta);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const field_info &f = fields[i];
        report_text(out, i == 0 ? "\n{\"name\": " : ",\n{\"name\": ");
        json_string(out, f.key.key);
        text(out, ", \"title\": ");
        json_string(out, f.title);
        text(out, ", \"type\": \"");
        text(out, type_name(f.type));
        text(out, "\"");
        if (f.type == field_type::boolean)
            text(out, ", \"trueValues\": [\"1\"], \"falseValues\": [\"0\"]");
        bool required = f.key.column->row_key && !f.key.name;
        if (required || f.ranged) {
            text(out, ", \"constraints\": {");
            if (required)
                text(out, f.ranged ? "\"required\": true, " : "\"required\": true");
            if (f.ranged) {
                text(out, "\"minimum\": ");
                decimal(out, f.minimum);
                text(out, ", \"maximum\": ");
                decimal(out, f.maximum);
            }
            text(out, "}");
        }
        text(out, "}");
    }
    report_text(out, "],\n\"missingValues\": [\"\"]");
    std::vector<std::string> key;
    for (const column_meta *c : key_columns(*t.meta))
        key.emplace_back(c->key);
    if (!key.empty()) {
        report_text(out, ",\n\"primaryKey\": ");
        json_list(out, key);
    }
    bool first = true;
    for (const column_meta &c : t.meta->columns) {
        const framework::report_info *to = foreign_key_of(c, game);
        if (to == nullptr)
            continue;
        report_text(out, first ? ",\n\"foreignKeys\": [\n" : ",\n");
        first = false;
        text(out, "{\"fields\": ");
        json_list(out, {c.key});
        text(out, ", \"reference\": {\"resource\": ");
        json_string(out, to->name);
        text(out, ", \"fields\": ");
        json_list(out, {record_key(to->meta())->key});
        text(out, "}}");
    }
    if (!first)
        text(out, "]");
    text(out, "}}");
}

}  // namespace

void write_data_package(report *out, const cartridge &c, const framework::game_data &game) {
    text(out, "{\"profile\": \"tabular-data-package\", \"name\": \"vl");
    decimal(out, game.number);
    report_text(out, "\",\n\"resources\": [");
    std::vector<table_info> tables = tables_of(c, game);
    for (std::size_t i = 0; i < tables.size(); ++i) {
        report_text(out, i == 0 ? "\n" : ",\n");
        write_resource(out, tables[i], game);
    }
    report_text(out, "]}\n");
}

// ---- SQL -------------------------------------------------------------------------

namespace {

void identifier(report *out, std::string_view name) {
    text(out, "\"");
    text(out, name);
    text(out, "\"");
}

const char *sql_type(field_type t) {
    return t == field_type::integer ? "BIGINT" : t == field_type::boolean ? "BOOLEAN" : "TEXT";
}

// The table whose record a column's every value names, where the database
// can hold it to that: a reference whose values all lie within the
// records of a report keyed by its record number alone (its number not
// stored at all, or stored in bits whose every value names one of them).
// Other references, whose image may name a record the game lacks, are
// told in the column's comment only, so that every image's file loads.
const framework::report_info *sql_reference(const column_meta &c, const framework::game_data &game) {
    const framework::report_info *to = foreign_key_of(c, game);
    if (to == nullptr)
        return nullptr;
    const report_meta &m = to->meta();
    if (key_columns(m).size() != 1 || m.table == nullptr)
        return nullptr;
    if (c.stored == nullptr)
        return to;
    std::int64_t least = 0, most = 0;
    framework::export_detail::value_range(c, least, most);
    return least >= 0 && most < m.table->count ? to : nullptr;
}

void create_table(report *out, const table_info &t, const framework::game_data &game) {
    report_text(out, "\nCREATE TABLE ");
    identifier(out, t.name);
    report_text(out, " (");
    std::vector<field_info> fields = fields_of(*t.meta);
    std::vector<const column_meta *> keys = key_columns(*t.meta);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const field_info &f = fields[i];
        report_text(out, "\n  ");
        identifier(out, f.key.key);
        text(out, " ");
        text(out, sql_type(f.type));
        const column_meta &c = *f.key.column;
        if (c.row_key && !f.key.name)
            text(out, " NOT NULL");
        const framework::report_info *to = f.key.name ? nullptr : sql_reference(c, game);
        if (to != nullptr) {
            text(out, " REFERENCES ");
            identifier(out, to->name);
            text(out, " (");
            identifier(out, record_key(to->meta())->key);
            text(out, ")");
        }
        if (i + 1 < fields.size() || !keys.empty())
            text(out, ",");
        text(out, " -- ");
        text(out, f.title);
        if (!f.key.name && c.refers != nullptr && to == nullptr) {
            const report_meta *m = meta_named(game, c.refers);
            const column_meta *no = m != nullptr ? record_key(*m) : nullptr;
            text(out, c.refers_in_part ? "; below their count, the " : "; the ");
            text(out, no != nullptr ? no->key : "no");
            text(out, " of a row of ");
            text(out, c.refers);
        }
    }
    if (!keys.empty()) {
        report_text(out, "\n  PRIMARY KEY (");
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i > 0)
                text(out, ", ");
            identifier(out, keys[i]->key);
        }
        text(out, ")");
    }
    report_text(out, "\n);\n");
}

// Rows go in statements of this many, well within what either database
// takes in one statement.
constexpr std::size_t rows_per_insert = 500;

void insert_rows(report *out, const table_info &t, const report_rows &rows) {
    std::vector<field_info> fields = fields_of(*t.meta);
    std::vector<std::size_t> keyed;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].key.column->row_key && !fields[i].key.name)
            keyed.push_back(i);
    std::size_t in_statement = 0;
    std::vector<std::string> left_out;
    for (const row_fields &row : rows.rows) {
        // A block without slots has no value of its slots' key (a level-up
        // table without levels): there is no such row to key.
        bool whole_key = true;
        for (std::size_t i : keyed)
            whole_key = whole_key && !row[i].empty();
        if (!whole_key) {
            left_out.push_back(row_key_of(rows.keys, row));
            continue;
        }
        if (in_statement == 0) {
            report_text(out, "\nINSERT INTO ");
            identifier(out, t.name);
            text(out, " (");
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (i > 0)
                    text(out, ", ");
                identifier(out, fields[i].key.key);
            }
            report_text(out, ") VALUES\n(");
        } else {
            report_text(out, ",\n(");
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text(out, ", ");
            const std::string &v = row[i];
            if (v.empty()) {
                text(out, "NULL");
            } else if (fields[i].type == field_type::integer) {
                text(out, v);
            } else if (fields[i].type == field_type::boolean) {
                text(out, v == "0" ? "FALSE" : "TRUE");
            } else {
                text(out, "'");
                for (char ch : v) {
                    if (ch == '\'')
                        text(out, "'");
                    framework::report_byte(out, ch);
                }
                text(out, "'");
            }
        }
        text(out, ")");
        if (++in_statement == rows_per_insert) {
            text(out, ";");
            in_statement = 0;
        }
    }
    if (in_statement > 0)
        text(out, ";");
    for (const std::string &key : left_out) {
        report_text(out, "\n-- not inserted: ");
        text(out, t.name);
        text(out, " ");
        text(out, key);
        text(out, ", a block without slots");
    }
    report_text(out, "\n");
}

}  // namespace

void write_sql(report *out, const cartridge &c, const framework::game_data &game, framework::game_run *run,
               const framework::image_facts &facts) {
    std::vector<table_info> tables = tables_of(c, game);
    // Each table after those it references, otherwise in the order of the
    // files.
    std::vector<std::size_t> order;
    std::vector<bool> placed(tables.size(), false);
    while (order.size() < tables.size()) {
        for (std::size_t i = 0; i < tables.size(); ++i) {
            if (placed[i])
                continue;
            bool ready = true;
            for (const column_meta &col : tables[i].meta->columns) {
                const framework::report_info *to = sql_reference(col, game);
                for (std::size_t j = 0; to != nullptr && j < tables.size(); ++j)
                    if (!placed[j] && j != i && tables[j].name == to->name)
                        ready = false;
            }
            if (ready) {
                placed[i] = true;
                order.push_back(i);
                break;
            }
        }
    }
    char number[16];
    std::snprintf(number, sizeof number, "%d", game.number);
    report_text(out, "-- The data of game ");
    text(out, number);
    report_text(out, " as vlexport writes it: a table for each of its CSV files, the image's\n"
                     "-- facts and every report, with the keys and types of its data package.\n"
                     "-- Standard SQL: sqlite3 DATABASE < FILE, or psql -v ON_ERROR_STOP=1 -f FILE.\n"
                     "BEGIN TRANSACTION;\n");
    for (std::size_t i = order.size(); i-- > 0;) {
        report_text(out, "DROP TABLE IF EXISTS ");
        identifier(out, tables[order[i]].name);
        report_text(out, ";\n");
    }
    for (std::size_t i : order)
        create_table(out, tables[i], game);
    for (std::size_t i : order) {
        if (i == 0) {
            insert_rows(out, tables[i], facts_rows(facts));
            continue;
        }
        insert_rows(out, tables[i], rows_of(game, run, i - 1));
    }
    report_text(out, "\nCOMMIT;\n");
}

}  // namespace cartridges
