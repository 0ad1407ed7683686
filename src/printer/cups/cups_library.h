// The spooler's client library, loaded when the first table is printed
// rather than at start: linking it brings some thirty more shared libraries
// into every start, and only the Print command needs them.
#pragma once

#include <string_view>

#include <cups/cups.h>

namespace zanto {

// The library's functions the printer uses, each looked up once. Types come
// from the library's own header, so a changed signature fails the build.
struct CupsLibrary {
  decltype(&::cupsSetPasswordCB2) setPasswordCB2;
  decltype(&::cupsServer) server;
  decltype(&::cupsSetServer) setServer;
  decltype(&::ippPort) port;
  decltype(&::cupsEncryption) encryption;
  decltype(&::httpConnect2) connect2;
  decltype(&::httpEncryption) setEncryption;
  decltype(&::httpSetTimeout) setTimeout;
  decltype(&::httpClose) close;
  decltype(&::httpGetFd) getFd;
  decltype(&::cupsGetNamedDest) getNamedDest;
  decltype(&::cupsFreeDests) freeDests;
  decltype(&::cupsGetOption) getOption;
  decltype(&::cupsCreateJob) createJob;
  decltype(&::cupsStartDocument) startDocument;
  decltype(&::cupsWriteRequestData) writeRequestData;
  decltype(&::cupsFinishDocument) finishDocument;
  decltype(&::cupsCancelJob2) cancelJob2;
  // The page and the formats a queue reports, and the state of a job.
  decltype(&::cupsCopyDestInfo) copyDestInfo;
  decltype(&::cupsFreeDestInfo) freeDestInfo;
  decltype(&::cupsFindDestDefault) findDestDefault;
  decltype(&::cupsFindDestSupported) findDestSupported;
  decltype(&::cupsGetDestMediaByName) getDestMediaByName;
  decltype(&::pwgMediaForPPD) pwgMediaForPPD;
  decltype(&::pwgMediaForPWG) pwgMediaForPWG;
  decltype(&::ippGetCount) ippGetCount;
  decltype(&::ippGetString) ippGetString;
  decltype(&::ippGetInteger) ippGetInteger;
  decltype(&::ippGetStatusCode) ippGetStatusCode;
  decltype(&::ippGetCollection) ippGetCollection;
  decltype(&::ippFindAttribute) ippFindAttribute;
  decltype(&::ippNewRequest) ippNewRequest;
  decltype(&::ippAddString) ippAddString;
  decltype(&::ippAddInteger) ippAddInteger;
  decltype(&::ippDelete) ippDelete;
  decltype(&::cupsDoRequest) doRequest;
  decltype(&::cupsGetJobs2) getJobs2;
  decltype(&::cupsFreeJobs) freeJobs;
  decltype(&::cupsUser) user;
};

// The shared object's name as the runtime library package installs it (the
// unversioned name comes only with the development package).
constexpr std::string_view kCupsLibraryName = "libcups.so.2";

// Loads the named library on the first call for that name and keeps it for
// the rest of the run, never unloaded. Null when it cannot be loaded or lacks
// a function; that answer is kept too, and nothing is written anywhere.
const CupsLibrary* loadCupsLibrary(std::string_view soname = kCupsLibraryName);

}  // namespace zanto
