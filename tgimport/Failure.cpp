// Messages for exceptions raised inside the plug-in.
#include "tgimport/Failure.h"

#include "host/TorvaException.h"

#include <boost/token_functions.hpp>

#include <exception>

namespace tgimport {

// The bare throw raises the exception being handled a second time, so that the catch clauses below
// can tell its type. They are tried from top to bottom: a derived type has to stand above its
// base, as boost::escaped_list_error does above std::exception. Called with no exception in
// flight, the throw ends the program.
std::string describeCurrentException() {
    try {
        throw;
    } catch (const zksysbase::AssertionException& e) {
        return "the importer failed an internal check: " + e.getMessage() + " (" + e.getFile() + ", line " +
               std::to_string(e.getLineNumber()) + ", version " + e.getTorvaVersion() + ")";
    } catch (const zksysbase::TorvaException& e) {
        return "the importer failed: " + e.getMessage();
    } catch (const boost::escaped_list_error& e) {
        // Only the company directory is split with escapes.
        return std::string("the company directory \"General Info.csv\" has a malformed escape: ") + e.what();
    } catch (const std::exception& e) {
        return std::string("the importer failed: ") + e.what();
    } catch (...) {
        return "the importer failed with an unknown exception";
    }
}

} // namespace tgimport
