#include "import_support.h"

#include "analyzers/data/cartridges.h"
#include "framework/csv.h"
#include "framework/rom_image.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace import_support {

std::uint64_t get_span(const bytes &image, bit_span s) {
    std::uint64_t v = 0;
    for (int i = 0; i < s.width; ++i) {
        std::int64_t bit = s.first + i;
        v |= std::uint64_t{(image.at(static_cast<std::size_t>(bit / 8)) >> (bit % 8)) & 1u} << i;
    }
    return v;
}

void put_span(bytes &image, bit_span s, std::uint64_t value) {
    for (int i = 0; i < s.width; ++i) {
        std::int64_t bit = s.first + i;
        unsigned char &b = image.at(static_cast<std::size_t>(bit / 8));
        auto mask = static_cast<unsigned char>(1u << (bit % 8));
        b = static_cast<unsigned char>(((value >> i) & 1u) != 0 ? b | mask : b & ~mask);
    }
}

namespace {

bit_span span_at(std::int64_t base, std::int64_t record, const framework::bits &b, int k, int slot, int slot_bits) {
    std::int64_t at = b.in != nullptr ? b.in->record(k) : record;
    return {(base + at) * 8 + b.byte * 8 + b.shift + std::int64_t{slot} * slot_bits, b.width};
}

}  // namespace

located locate(const bytes &image, std::int64_t base, const framework::column_meta &c, const framework::report_meta &m,
               int k, int s, bool rules) {
    located out;
    if (c.stored == nullptr || m.table == nullptr || k < 0 || k >= m.table->count || (c.slot && s < 0))
        return out;
    int slot = c.slot ? s : 0;
    if (rules)
        for (const framework::fixed_value &f : c.fixed)
            if (f.record == k)
                return out;
    std::int64_t record = m.table->record(k);
    if (c.condition != nullptr) {
        bit_span cond = span_at(base, record, c.condition->low, k, slot, c.condition->slot_bits);
        out.condition.push_back(cond);
        if (rules && (static_cast<std::int64_t>(get_span(image, cond)) == c.wanted) == c.wanted_not)
            return out;
    }
    const framework::stored_place &p = *c.stored;
    std::int64_t lies_in = record;
    if (p.via != nullptr) {
        std::int64_t index = 0;
        if (p.via->fixed != nullptr) {
            index = p.via->fixed[k];
        } else {
            bit_span i = span_at(base, record, p.via->index, k, 0, 0);
            out.index.push_back(i);
            index = static_cast<std::int64_t>(get_span(image, i));
        }
        if (index >= p.via->table->count)
            return out;
        out.lies_in = index;
        lies_in = p.via->table->record(static_cast<int>(index));
    }
    out.runs.push_back(span_at(base, lies_in, p.low, k, slot, p.slot_bits));
    if (p.high.width > 0)
        out.runs.push_back(span_at(base, lies_in, p.high, k, 0, 0));
    out.stored = true;
    return out;
}

int report_view::key(const std::string &key) const {
    for (std::size_t i = 0; i < rows.keys.size(); ++i)
        if (rows.keys[i].key == key)
            return static_cast<int>(i);
    return -1;
}

const report_view *image_view::report(const std::string &name) const {
    for (const report_view &r : reports)
        if (name == r.name())
            return &r;
    return nullptr;
}

image_view view_of(const bytes &image) {
    image_view v;
    cartridges::opened o = cartridges::open_bytes(image.data(), image.size(), 0);
    if (o.which == nullptr)
        throw std::runtime_error("no title in the image");
    v.base = framework::rom_base();
    for (const framework::game_data *g : o.which->games) {
        framework::game_run *run = g->start();
        for (std::size_t k = 0; k < g->reports.size(); ++k) {
            if (v.report(g->reports[k].name) != nullptr)
                continue;
            report_view r{g, k, &g->reports[k].meta(), cartridges::rows_of(*g, run, k), {}};
            int slot_key = -1;
            for (std::size_t i = 0; i < r.rows.keys.size() && slot_key < 0; ++i)
                if (r.rows.keys[i].column->row_key && r.rows.keys[i].column->slot)
                    slot_key = static_cast<int>(i);
            int last = -1;
            int position = 0;
            for (const cartridges::row_fields &row : r.rows.rows) {
                int record = std::stoi(row[0]);
                position = record == last ? position + 1 : 0;
                last = record;
                bool slot = slot_key >= 0 && !row[static_cast<std::size_t>(slot_key)].empty();
                r.places.emplace_back(record, slot ? position : -1);
                for (const framework::column_meta &c : r.meta->columns)
                    if (c.names != nullptr && v.names.count({g->number, c.names, record}) == 0)
                        v.names[{g->number, c.names, record}] = g->name_at(run, c.names, record);
            }
            for (const framework::column_meta &c : r.meta->columns) {
                if (c.names == nullptr || v.alphabet.count(c.names) != 0)
                    continue;
                std::vector<std::string> &letters = v.alphabet[c.names];
                for (const char *letter : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "\xE3\x82\xA2" /* ア */,
                                           "\xE3\x82\xA4" /* イ */, "\xE3\x82\xB9" /* ス */, "\xE3\x83\xA2" /* モ */,
                                           "\xE3\x83\xB3" /* ン */}) {
                    std::string sjis = testing_support::sj(letter);
                    unsigned char code = 0;
                    std::size_t count = 0;
                    std::size_t at = 0;
                    if (g->encode_name(sjis.data(), sjis.size(), nullptr, 0, &code, 1, &count, &at) !=
                            framework::name_fit::fits ||
                        count != 1)
                        continue;
                    char back[16] = {};
                    g->decode_name(back, sizeof back, &code, 1);
                    if (back == sjis)
                        letters.push_back(letter);
                }
            }
            v.reports.push_back(std::move(r));
        }
        g->finish(run);
    }
    framework::rom_close();
    return v;
}

namespace {

std::string csv_field(const std::string &f) {
    if (f.find_first_of(",\"\r\n") == std::string::npos)
        return f;
    std::string q = "\"";
    for (char c : f) {
        q += c;
        if (c == '"')
            q += '"';
    }
    return q + "\"";
}

}  // namespace

std::string csv_text(const std::vector<std::string> &keys, const std::vector<cartridges::row_fields> &rows) {
    std::string text = "\xEF\xBB\xBF";
    auto line = [&](const std::vector<std::string> &fields) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text += ',';
            text += csv_field(fields[i]);
        }
        text += "\r\n";
    };
    line(keys);
    for (const cartridges::row_fields &r : rows)
        line(r);
    return text;
}

std::vector<std::string> csv_files(const std::string &dir) {
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".csv")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::vector<std::string>> read_rows(const std::string &path) {
    framework::csv_table table;
    framework::csv_error error;
    if (!framework::read_csv(testing_support::read_file(path), table, error))
        throw std::runtime_error(path + ": " + error.message);
    std::vector<std::vector<std::string>> rows;
    for (framework::csv_record &r : table.records)
        rows.push_back(std::move(r.fields));
    return rows;
}

}  // namespace import_support
