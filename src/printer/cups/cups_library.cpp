/*
 * Loads the CUPS library at run time and fills a table of its functions, so the program needs no
 * link to it and can run where it is absent. A request by soname looks first in a map of earlier
 * results; only a name not yet there is opened and has its functions looked up one by one. The
 * table is handed out complete or not at all: a caller gets null or a table in which every
 * function looked up here was found.
 */
#include "printer/cups/cups_library.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <dlfcn.h>

namespace zanto {
namespace {

// Function is deduced from the table's member, so that member's declared type must match the
// library's function: dlsym knows names, not signatures.
template <typename Function>
bool lookUp(void* handle, const char* name, Function& function) {
  // POSIX guarantees a data pointer from dlsym converts to a function pointer.
  function = reinterpret_cast<Function>(::dlsym(handle, name));
  return function != nullptr;
}

std::unique_ptr<CupsLibrary> open(const std::string& soname) {
  // RTLD_NOW makes unresolved symbols fail here, where null can be returned, instead of at a later
  // call.
  void* handle = ::dlopen(soname.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  auto lib = std::make_unique<CupsLibrary>();
  // The chain stops at the first name not found, leaving later members unfilled.
  const bool complete =
      lookUp(handle, "cupsSetPasswordCB2", lib->setPasswordCB2) &&
      lookUp(handle, "cupsServer", lib->server) &&
      lookUp(handle, "cupsSetServer", lib->setServer) && lookUp(handle, "ippPort", lib->port) &&
      lookUp(handle, "cupsEncryption", lib->encryption) &&
      lookUp(handle, "httpConnect2", lib->connect2) &&
      lookUp(handle, "httpEncryption", lib->setEncryption) &&
      lookUp(handle, "httpSetTimeout", lib->setTimeout) &&
      lookUp(handle, "httpClose", lib->close) && lookUp(handle, "httpGetFd", lib->getFd) &&
      lookUp(handle, "cupsGetNamedDest", lib->getNamedDest) &&
      lookUp(handle, "cupsFreeDests", lib->freeDests) &&
      lookUp(handle, "cupsGetOption", lib->getOption) &&
      lookUp(handle, "cupsCreateJob", lib->createJob) &&
      lookUp(handle, "cupsStartDocument", lib->startDocument) &&
      lookUp(handle, "cupsWriteRequestData", lib->writeRequestData) &&
      lookUp(handle, "cupsFinishDocument", lib->finishDocument) &&
      lookUp(handle, "cupsCancelJob2", lib->cancelJob2) &&
      lookUp(handle, "cupsCopyDestInfo", lib->copyDestInfo) &&
      lookUp(handle, "cupsFreeDestInfo", lib->freeDestInfo) &&
      lookUp(handle, "cupsFindDestDefault", lib->findDestDefault) &&
      lookUp(handle, "cupsFindDestSupported", lib->findDestSupported) &&
      lookUp(handle, "cupsGetDestMediaByName", lib->getDestMediaByName) &&
      lookUp(handle, "pwgMediaForPPD", lib->pwgMediaForPPD) &&
      lookUp(handle, "pwgMediaForPWG", lib->pwgMediaForPWG) &&
      lookUp(handle, "ippGetCount", lib->ippGetCount) &&
      lookUp(handle, "ippGetString", lib->ippGetString) &&
      lookUp(handle, "ippGetInteger", lib->ippGetInteger) &&
      lookUp(handle, "ippGetStatusCode", lib->ippGetStatusCode) &&
      lookUp(handle, "ippGetCollection", lib->ippGetCollection) &&
      lookUp(handle, "ippFindAttribute", lib->ippFindAttribute) &&
      lookUp(handle, "ippNewRequest", lib->ippNewRequest) &&
      lookUp(handle, "ippAddString", lib->ippAddString) &&
      lookUp(handle, "ippAddInteger", lib->ippAddInteger) &&
      lookUp(handle, "ippDelete", lib->ippDelete) &&
      lookUp(handle, "cupsDoRequest", lib->doRequest) &&
      lookUp(handle, "cupsGetJobs2", lib->getJobs2) &&
      lookUp(handle, "cupsFreeJobs", lib->freeJobs) && lookUp(handle, "cupsUser", lib->user);
  if (!complete) {
    // Nothing refers to a library that lacks a function: let it go again.
    ::dlclose(handle);
    return nullptr;
  }
  // The handle is not kept, so the library stays loaded and the table's pointers stay valid.
  return lib;
}

}  // namespace

const CupsLibrary* loadCupsLibrary(std::string_view soname) {
  static std::mutex mutex;
  // A failed load is stored too, as null: the same soname is not tried again in this process.
  static std::map<std::string, std::unique_ptr<CupsLibrary>, std::less<>> loaded;
  // Held through the load as well, so two threads asking at once open the library once.
  const std::lock_guard lock(mutex);
  auto found = loaded.find(soname);
  if (found == loaded.end()) {
    std::string name(soname);
    auto lib = open(name);
    found = loaded.emplace(std::move(name), std::move(lib)).first;
  }
  return found->second.get();
}

}  // namespace zanto
