// The files a program reads and writes, as the system holds them.
//
// An input (an image, a dump) is a regular file: anything else (a FIFO, a
// socket, a terminal or another device, a directory) is refused when it is
// opened, before a byte is read, and without waiting for a writer.
//
// An output is written to a file beside its destination and renamed over
// it once every byte has been written, so that the destination is either
// the whole new file or, when anything failed, exactly what it was before:
// never a part of a file. The file beside it is named after the
// destination, `NAME.incomplete-XXXXXX`; the program removes it when the
// file fails, on a fatal error and on the signals that end it (interrupt,
// termination, hang-up); only a run killed outright leaves it behind.
//
// - A new file gets the permissions that creating it would give it (0666
//   less the umask); a file replaced keeps its permission bits (not its
//   owner: the new file belongs to whoever runs the program). A file that
//   cannot be written to (no write permission) is not replaced.
// - A destination that is a symbolic link is followed, as opening it would:
//   the file it leads to is replaced, and the link stays.
// - A destination that exists and is not a regular file (a device such as
//   the null device, a FIFO) is written straight to, as there is nothing to
//   replace; a directory is refused.
// - A destination and the file beside it lie in one directory, so that the
//   rename is one step of the file system (on Windows MoveFileExW with
//   MOVEFILE_REPLACE_EXISTING).
#pragma once

#include "cli.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace framework {

// Opens a regular file for binary reading; null (errno telling why) when it
// cannot be opened or is not a regular file.
std::FILE *open_input(const char *path);

// The size of an open file in bytes; -1 when it cannot be told.
std::int64_t file_size(std::FILE *fp);

// Memory for the whole of an input file, not cleared first (the read fills
// it). On Linux a block of 2 MiB or more is asked to be backed by huge
// pages where the system gives them: filling 4 MiB in pages of 4 KiB would
// take a thousand page faults, most of what a run over an image costs.
struct file_block_free {
    void operator()(unsigned char *p) const { std::free(p); }
};
using file_block = std::unique_ptr<unsigned char, file_block_free>;
file_block block_for(std::size_t size);

// Reads the size bytes of an open input into bytes, in pieces of 256 KiB
// (the stream unbuffered); a read error is fatal ("Fatal error in
// fread():" and the system's text), and so is a file that ends before
// them, that is, one that shrank ("Fatal error in fread(): Unexpected end
// of file").
void read_whole(std::FILE *fp, std::size_t size, unsigned char *bytes);

// The mark in the name of a file that is being written.
constexpr const char incomplete_mark[] = ".incomplete-";

// An output being written: the stream (into the file beside the
// destination, or into the destination itself where it is not a regular
// file) and where it goes.
struct output_file {
    std::FILE *fp;
    bool beside;                 // written beside the destination, renamed at the end
    char target[path_size];      // the destination, any symbolic links followed
    char temp[path_size + 32];   // the file beside it
    output_file *next;           // the other outputs being written
};

// Opens the output for path; false (errno telling why, nothing created)
// when it cannot be.
bool output_open(output_file &out, const char *path);
// Closes the output and, when complete, puts it in place: true when the
// destination now holds it. An output not complete, or one whose close or
// rename failed (errno then tells why), is removed, and the destination
// stays as it was.
bool output_close(output_file &out, bool complete);
// Removes the files of every output being written (a fatal error ends the
// program): no part of a file stays behind.
void discard_outputs();

}  // namespace framework
