// What vlimport does with an image and its data files: every value that
// the files change, checked against the image's own reports and the
// layouts of its records, written into a copy, and the copy read back
// through the same reports before it counts.
//
// A data file is a report's CSV as vlexport writes it (known by its name,
// vl6monparam.csv), the image's facts (vl6image.csv, only checked), or a
// game's JSON document (known by its content). A value given as the image
// holds it says nothing; every value given otherwise is a change, which
// must be a stored value of the record (or a record's name, or a
// reference given by the name of the record it names), fit its place, and
// agree with every other change of the same value or of the same bits.
// The copy must then read back as asked: each changed value as given, and
// every other stored value as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace importer {

// A data file as given: its path (for messages) and its bytes.
struct data_file {
    std::string path;
    std::string bytes;
};

// The faults found, each a line of its own ("vl6monparam.csv line 7
// (no=5), hp: 70000 is not in 0-65535"); the first `limit` are kept.
struct faults {
    static constexpr std::size_t limit = 100;
    std::vector<std::string> listed;
    std::size_t count = 0;
    void add(std::string line);
};

// Bytes of an image, each (at, in order) with what it held (was).
struct original_bytes {
    std::vector<std::int64_t> at;
    std::vector<unsigned char> was;
    // Puts the bytes back as they were.
    void restore(unsigned char *image) const;
};

// Writes every change of the data files into the image (size bytes) and
// makes the internal header's checksum and complement match (where the
// image has a header and its bytes changed): true, with changed telling
// whether any value changed and `before` the bytes written as they were
// (image then holds the new image; put them back for the source), or
// false with the faults (image then as it is or changed). choice is the
// game chosen ('6', ... or 0: by the title). An image without any title and
// no game chosen, or one too short for its game's tables, ends the program
// as vlexport ends.
bool import_data(const char *source_path, unsigned char *image, std::size_t size, char choice,
                 const std::vector<data_file> &files, bool &changed, original_bytes &before, faults &found);

}  // namespace importer
