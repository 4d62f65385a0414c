// tgimport: the command-line host of the Schedule P importer plug-in. The
// commands are in the command table (commands/CommandList.h).
#include "tgimport/CommandTable.h"

#include <csignal>

int main(int argc, char** argv) {
    // Beyond a file-size limit (ulimit -f) a write then fails with "File too
    // large", which every writer reports and cleans up after, instead of the
    // signal ending tgimport without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    return tgimport::runTgimport(std::vector<std::string>(argv + 1, argv + argc), TG_VERSION);
}
