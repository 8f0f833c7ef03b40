// The run that every analyser shares: the command line, the image, the
// tables, the reports in their order, the exit status.
#pragma once

#include "cli.h"
#include "report.h"
#include "rom_image.h"

#include <cstdlib>

namespace framework {

// Reads the analyser command line into dst (path_size bytes) and opens the
// image named on it, looking for the game's title. Ends the process on a
// bad command line, after the help text, or with "Invalid ROM-Image file -
// %s" when the image cannot be opened. The image stays open until
// finish_analysis, so that name tables can be read from it while the
// reports are written.
void start_analysis(int argc, char **argv, const char *banner, const char *title, char *dst);

// Closes the image, frees the driver's tables and returns the exit status
// collected from write_report.
template <typename... Tables>
int finish_analysis(int status, Tables *...tables) {
    rom_close();
    (std::free(tables), ...);
    return status;
}

}  // namespace framework
