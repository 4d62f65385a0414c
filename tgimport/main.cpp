// tgimport: the command-line host of the Schedule P importer plug-in. The
// commands are in the command table (commands/Commands.cpp).
#include "tgimport/CommandTable.h"

int main(int argc, char** argv) {
    return tgimport::runTgimport(std::vector<std::string>(argv + 1, argv + argc), TG_VERSION);
}
