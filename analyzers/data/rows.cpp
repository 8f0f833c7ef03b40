#include "rows.h"

#include "framework/cli.h"
#include "framework/csv.h"
#include "framework/report.h"

namespace cartridges {

std::vector<report_key> keys_of(const framework::report_meta &meta) {
    std::vector<report_key> keys;
    for (const framework::column_meta &c : meta.columns) {
        keys.push_back({c.key, &c, false});
        if (c.kind == framework::column_kind::reference)
            keys.push_back({std::string(c.key) + "_name", &c, true});
    }
    return keys;
}

std::string row_key_of(const std::vector<report_key> &keys, const row_fields &fields) {
    std::string key;
    for (std::size_t i = 0; i < keys.size() && i < fields.size(); ++i)
        if (keys[i].column->row_key && !keys[i].name) {
            if (!key.empty())
                key += ", ";
            key += keys[i].key + "=" + fields[i];
        }
    return key;
}

std::string report_csv(const framework::game_data &game, framework::game_run *run, std::size_t k) {
    std::string csv;
    framework::report *out = framework::report_into(csv);
    game.write(run, k, out, framework::view::csv);
    framework::report_end(out);
    return csv;
}

report_rows rows_of(const framework::game_data &game, framework::game_run *run, std::size_t k) {
    return rows_from_csv(keys_of(game.reports[k].meta()), report_csv(game, run, k), game.reports[k].name);
}

report_rows rows_from_csv(std::vector<report_key> keys, const std::string &csv, const char *name) {
    report_rows rows;
    rows.keys = std::move(keys);
    framework::csv_table table;
    framework::csv_error error;
    // The programs' own CSV always reads back; anything else is a fault of
    // the program.
    if (!framework::read_csv(csv, table, error) || table.records.empty())
        framework::error_exit("Fatal error in the data of %s: %s", name, error.message.c_str());
    for (std::size_t r = 1; r < table.records.size(); ++r) {
        row_fields fields = std::move(table.records[r].fields);
        fields.resize(rows.keys.size());
        rows.by_key.emplace(row_key_of(rows.keys, fields), rows.rows.size());
        rows.rows.push_back(std::move(fields));
    }
    return rows;
}

}  // namespace cartridges
