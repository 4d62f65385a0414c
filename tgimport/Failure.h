// What tgimport tells the user about an exception that came out of the plug-in.
#pragma once

#include <string>

namespace tgimport {

//! The message for the exception being handled (call it inside a catch
//! block): an internal check of the importer (AssertionException, with its
//! expression, source and line), another host exception, a malformed escape
//! in the company directory, or any other std::exception.
std::string describeCurrentException();

} // namespace tgimport
