#include "printer/cups/cups_destination.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace zanto {
namespace {

// What the spooler calls a queue that has no driver and passes jobs through.
constexpr std::string_view kRawModel = "Local Raw Printer";

// The two options that name the sheet, in the order the server applies them:
// given both, a job prints on its PageSize.
constexpr std::array<const char*, 2> kPageOptions = {"PageSize", "media"};

// A4 is the narrower and Letter the shorter of the usual sizes; a layout for
// the smaller of each fits both.
constexpr PageArea kUnknownPage{20990, 27940, 0, 0, 0, 0};

std::string_view optionOf(const CupsLibrary& lib, const cups_dest_t* dest, const char* name) {
  const char* value = lib.getOption(name, dest->num_options, dest->options);
  return value != nullptr ? value : "";
}

PrinterCondition conditionOf(const CupsLibrary& lib, const cups_dest_t* dest) {
  const std::string_view state = optionOf(lib, dest, "printer-state");
  return queueCondition(state.empty() ? 0 : std::atoi(std::string(state).c_str()),
                        optionOf(lib, dest, "printer-is-accepting-jobs") == "true",
                        optionOf(lib, dest, "printer-state-reasons"));
}

// The destination's options are the user's and the administrator's choices
// mixed with what the server says of the printer; only the choices are job
// options.
bool isPrinterDescription(std::string_view name) {
  return name.starts_with("printer-") || name.starts_with("marker-") || name == "device-uri";
}

void setOption(JobOptions& options, std::string name, std::string value) {
  const auto same = [&](const auto& option) { return option.first == name; };
  if (const auto found = std::find_if(options.begin(), options.end(), same);
      found != options.end()) {
    found->second = std::move(value);
  } else {
    options.emplace_back(std::move(name), std::move(value));
  }
}

std::vector<std::string> documentFormats(const CupsLibrary& lib, http_t* http, cups_dest_t* dest,
                                         cups_dinfo_t* info) {
  std::vector<std::string> formats;
  if (ipp_attribute_t* attr = lib.findDestSupported(http, dest, info, "document-format")) {
    for (int i = 0; i < lib.ippGetCount(attr); ++i)
      if (const char* format = lib.ippGetString(attr, i, nullptr)) formats.emplace_back(format);
  }
  return formats;
}

// The queue's default sheet by its size and margins. Some queues give their
// default no name: a PDF writer set to Letter reports an empty one.
std::optional<PageArea> defaultSheet(const CupsLibrary& lib, http_t* http, cups_dest_t* dest,
                                     cups_dinfo_t* info) {
  const auto collection = [&](ipp_attribute_t* attr) {
    return attr != nullptr ? lib.ippGetCollection(attr, 0) : nullptr;
  };
  const auto number = [&](ipp_t* in, const char* name) {
    ipp_attribute_t* attr = lib.ippFindAttribute(in, name, IPP_TAG_INTEGER);
    return attr != nullptr ? std::max(0, lib.ippGetInteger(attr, 0)) : 0;
  };
  ipp_t* media = collection(lib.findDestDefault(http, dest, info, "media-col"));
  ipp_t* size =
      media != nullptr
          ? collection(lib.ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION))
          : nullptr;
  if (size == nullptr || number(size, "x-dimension") == 0 || number(size, "y-dimension") == 0)
    return std::nullopt;
  return PageArea{number(size, "x-dimension"),        number(size, "y-dimension"),
                  number(media, "media-left-margin"), number(media, "media-right-margin"),
                  number(media, "media-top-margin"),  number(media, "media-bottom-margin")};
}

// A sheet by the name an option gives it.
std::optional<PageArea> namedSheet(const CupsLibrary& lib, http_t* http, cups_dest_t* dest,
                                   cups_dinfo_t* info, std::string_view name) {
  cups_size_t size{};
  const auto find = [&](const std::string& sizeName) {
    if (lib.getDestMediaByName(http, dest, info, sizeName.c_str(), CUPS_MEDIA_FLAGS_DEFAULT, &size))
      return true;
    // A size named as the driver names it: A4, Letter.
    const pwg_media_t* media = lib.pwgMediaForPPD(sizeName.c_str());
    return media != nullptr &&
           lib.getDestMediaByName(http, dest, info, media->pwg, CUPS_MEDIA_FLAGS_DEFAULT, &size);
  };
  // The spooler takes "letter" and "a4" for the driver's Letter and A4, and
  // the size first in a list with the paper's type and source ("A4,Tray1").
  const std::string chosen(name.substr(0, name.find(',')));
  std::string capitalized = chosen;
  if (!capitalized.empty() && capitalized[0] >= 'a' && capitalized[0] <= 'z')
    capitalized[0] = static_cast<char>(capitalized[0] - 'a' + 'A');
  const bool found = find(chosen) || (capitalized != chosen && find(capitalized));
  if (!found || size.width <= 0 || size.length <= 0) return std::nullopt;
  return PageArea{size.width, size.length, size.left, size.right, size.top, size.bottom};
}

// The server's own defaults for the queue's sheet options, as it reports
// them beside the user's in the destination's options: what it applies to a
// job that names none.
JobOptions serversPageDefaults(const CupsLibrary& lib, http_t* http, const char* printer) {
  ipp_t* request = lib.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  // The server reads only the path of a printer's URI.
  const std::string uri = std::string("ipp://localhost/printers/") + printer;
  lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                   "printer-defaults");
  ipp_t* response = lib.doRequest(http, request, "/");
  JobOptions defaults;
  for (const char* option : kPageOptions) {
    const std::string name = std::string(option) + "-default";
    ipp_attribute_t* attr =
        response != nullptr ? lib.ippFindAttribute(response, name.c_str(), IPP_TAG_ZERO) : nullptr;
    const char* value = attr != nullptr ? lib.ippGetString(attr, 0, nullptr) : nullptr;
    if (value != nullptr) defaults.emplace_back(option, value);
  }
  if (response != nullptr) lib.ippDelete(response);
  return defaults;
}

// The sheet the job will be printed on, as the server chooses it: the user's
// own page option over the server's, and of two from one side the one the
// server applies; else the queue's default.
std::optional<PageArea> jobPage(const CupsLibrary& lib, http_t* http, cups_dest_t* dest,
                                cups_dinfo_t* info, JobOptions& chosen) {
  struct PageChoice {
    const char* option;
    std::string_view name;
  };
  const JobOptions defaults = serversPageDefaults(lib, http, dest->name);
  std::optional<PageChoice> users, servers;
  for (const char* option : kPageOptions) {
    const std::string_view name = optionOf(lib, dest, option);
    if (name.empty()) continue;
    // Every other value than the server's own is the user's (lpoptions, an
    // instance).
    const auto server = std::find_if(defaults.begin(), defaults.end(), [&](const auto& value) {
      return value.first == option && value.second == name;
    });
    std::optional<PageChoice>& side = server != defaults.end() ? servers : users;
    if (!side) side = PageChoice{option, name};
  }
  if (users && servers) {
    // Left out of the job, the server's option would still be applied as the
    // queue's default: it names the user's sheet instead, as that option
    // names sheets (PageSize by the driver's name).
    std::string sheet(users->name.substr(0, users->name.find(',')));
    if (std::string_view(servers->option) == "PageSize") {
      const pwg_media_t* media = lib.pwgMediaForPWG(sheet.c_str());
      if (media == nullptr) media = lib.pwgMediaForPPD(sheet.c_str());
      if (media != nullptr && media->ppd != nullptr) sheet = media->ppd;
    }
    setOption(chosen, servers->option, sheet);
  }
  std::string_view name = users ? users->name : servers ? servers->name : std::string_view();
  if (name.empty()) {
    if (ipp_attribute_t* attr = lib.findDestDefault(http, dest, info, "media")) {
      const char* queueDefault = lib.ippGetString(attr, 0, nullptr);
      if (queueDefault != nullptr) name = queueDefault;
    }
    if (name.empty()) return defaultSheet(lib, http, dest, info);
  }
  return namedSheet(lib, http, dest, info, name);
}

// The options of the destination that are choices for the job.
JobOptions jobChoices(const cups_dest_t* dest) {
  JobOptions chosen;
  for (int i = 0; i < dest->num_options; ++i) {
    const cups_option_t& choice = dest->options[i];
    if (!isPrinterDescription(choice.name)) chosen.emplace_back(choice.name, choice.value);
  }
  return chosen;
}

// A class passes each job to one of its member queues, and describes itself
// as taking every format on no sheet of its own: what the job meets is told
// by the members.
bool isClass(const CupsLibrary& lib, const cups_dest_t* dest) {
  const std::string type(optionOf(lib, dest, "printer-type"));
  return (std::strtol(type.c_str(), nullptr, 10) & CUPS_PRINTER_CLASS) != 0;
}

std::vector<std::string> memberNames(const CupsLibrary& lib, http_t* http, const char* name) {
  ipp_t* request = lib.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  // The server reads only the path of a class's URI.
  const std::string uri = std::string("ipp://localhost/classes/") + name;
  lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  lib.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                   "member-names");
  ipp_t* response = lib.doRequest(http, request, "/");
  std::vector<std::string> names;
  ipp_attribute_t* attr =
      response != nullptr ? lib.ippFindAttribute(response, "member-names", IPP_TAG_NAME) : nullptr;
  for (int i = 0; attr != nullptr && i < lib.ippGetCount(attr); ++i)
    if (const char* member = lib.ippGetString(attr, i, nullptr)) names.emplace_back(member);
  if (response != nullptr) lib.ippDelete(response);
  return names;
}

// A member queue as a job sent to its class meets it.
struct Member {
  QueueKind kind = QueueKind::unusable;
  bool ready = false;
  std::optional<PageArea> page;
};

// The member judged as the queue itself would be. The sheet is the one the
// class's own choice names, which the job carries to the member; without
// one, the member's own.
Member classMember(const CupsLibrary& lib, http_t* http, Conversation& conversation,
                   const std::string& name, const JobOptions& classChoices) {
  Member member;
  cups_dest_t* dest = namedDestination(lib, http, name.c_str(), nullptr);
  if (dest == nullptr) return member;
  const std::string_view model = optionOf(lib, dest, "printer-make-and-model");
  cups_dinfo_t* info = model == kRawModel ? nullptr : lib.copyDestInfo(http, dest);
  member.kind = queueKind(
      model, info != nullptr ? documentFormats(lib, http, dest, info) : std::vector<std::string>());
  member.ready =
      member.kind != QueueKind::unusable && conditionOf(lib, dest) == PrinterCondition::ready;
  if (member.kind == QueueKind::page && info != nullptr && conversation.mayWait()) {
    std::optional<std::string> sheet;
    for (const char* option : kPageOptions) {
      for (const auto& [chosen, value] : classChoices)
        if (!sheet && chosen == option) sheet = value;
    }
    JobOptions membersOwn;
    member.page = sheet ? namedSheet(lib, http, dest, info, *sheet)
                        : jobPage(lib, http, dest, info, membersOwn);
  }
  if (info != nullptr) lib.freeDestInfo(info);
  lib.freeDests(1, dest);
  return member;
}

// The class prints when it is itself ready and a member can print; the job
// goes to one of those. Members that all take the line printer's bytes (raw
// and text-only ones) get those bytes; any other mix gets the text a page
// printer takes, which every kind prints legibly, laid out to fit each
// member's sheet.
std::optional<Destination> classDestination(const CupsLibrary& lib, http_t* http,
                                            Conversation& conversation, cups_dest_t* dest) {
  Destination found;
  found.name = dest->name;
  JobOptions chosen = jobChoices(dest);
  std::vector<Member> members;
  for (const std::string& name : memberNames(lib, http, dest->name)) {
    // A member not judged in time leaves the class not known well enough.
    if (!conversation.mayWait()) return std::nullopt;
    members.push_back(classMember(lib, http, conversation, name, chosen));
  }
  if (Clock::now() >= conversation.deadline()) return std::nullopt;
  const bool anyReady =
      std::any_of(members.begin(), members.end(), [](const Member& m) { return m.ready; });
  found.ready = anyReady && conditionOf(lib, dest) == PrinterCondition::ready;
  // Only the members that can print now get the job.
  std::erase_if(members, [&](const Member& m) {
    return anyReady ? !m.ready : m.kind == QueueKind::unusable;
  });
  const bool lineBytes =
      !members.empty() && std::all_of(members.begin(), members.end(), [](const Member& m) {
        return m.kind == QueueKind::raw || m.kind == QueueKind::textOnly;
      });
  found.kind = lineBytes ? QueueKind::raw : QueueKind::page;
  if (found.kind == QueueKind::page) {
    std::optional<PageArea> fits;
    for (const Member& m : members) {
      if (!m.page) continue;
      if (!fits) {
        fits = m.page;
        continue;
      }
      fits->width = std::min(fits->width, m.page->width);
      fits->length = std::min(fits->length, m.page->length);
      fits->left = std::max(fits->left, m.page->left);
      fits->right = std::max(fits->right, m.page->right);
      fits->top = std::max(fits->top, m.page->top);
      fits->bottom = std::max(fits->bottom, m.page->bottom);
    }
    found.options = textLayoutOptions(fits.value_or(kUnknownPage), chosen);
  }
  for (auto& [name, value] : chosen) setOption(found.options, std::move(name), std::move(value));
  return found;
}

// The conditions that stop a printer although their names carry no -error.
// Those a person puts right at the printer come first.
constexpr std::array<std::string_view, 5> kWaitsForUser = {"media-empty", "media-needed",
                                                           "media-jam", "door-open", "cover-open"};
constexpr std::array<std::string_view, 16> kStandsStill = {"offline",
                                                           "shutdown",
                                                           "paused",
                                                           "moving-to-paused",
                                                           "interlock-open",
                                                           "toner-empty",
                                                           "marker-supply-empty",
                                                           "marker-waste-full",
                                                           "developer-empty",
                                                           "opc-life-over",
                                                           "input-tray-missing",
                                                           "output-tray-missing",
                                                           "output-area-full",
                                                           "fuser-over-temp",
                                                           "fuser-under-temp",
                                                           "spool-area-full"};

constexpr int kIdle = 3;  // printer-state
constexpr int kStopped = 5;

}  // namespace

PrinterCondition printerCondition(std::string_view reasons) {
  const auto among = [](const auto& list, std::string_view reason) {
    return std::find(list.begin(), list.end(), reason) != list.end();
  };
  PrinterCondition condition = PrinterCondition::ready;
  while (!reasons.empty()) {
    const std::size_t comma = reasons.find(',');
    std::string_view reason = reasons.substr(0, comma);
    reasons = comma == std::string_view::npos ? std::string_view() : reasons.substr(comma + 1);
    if (reason.ends_with("-warning") || reason.ends_with("-report")) continue;
    const bool error = reason.ends_with("-error");
    if (error) reason.remove_suffix(std::string_view("-error").size());
    if (among(kWaitsForUser, reason)) {
      condition = PrinterCondition::waitingForUser;
    } else if (error || among(kStandsStill, reason)) {
      return PrinterCondition::stopped;
    }
  }
  return condition;
}

PrinterCondition queueCondition(int printerState, bool accepting, std::string_view reasons) {
  if (printerState == 0 || printerState == kStopped || !accepting) return PrinterCondition::stopped;
  const PrinterCondition condition = printerCondition(reasons);
  if (condition == PrinterCondition::waitingForUser && printerState == kIdle)
    return PrinterCondition::ready;
  return condition;
}

QueueKind queueKind(std::string_view makeAndModel, const std::vector<std::string>& formats) {
  if (makeAndModel == kRawModel) return QueueKind::raw;
  if (formats.empty()) return QueueKind::page;  // not told: the usual kind
  const auto accepts = [&](std::string_view format) {
    return std::find(formats.begin(), formats.end(), format) != formats.end();
  };
  if (!accepts("text/plain")) return QueueKind::unusable;
  if (accepts("application/pdf") || accepts("application/postscript")) return QueueKind::page;
  return QueueKind::textOnly;
}

std::optional<Destination> findDestination(const CupsLibrary& lib, http_t* http,
                                           Conversation& conversation, const std::string& queue) {
  // QUEUE/INSTANCE names the user's own set of options for the queue, as
  // lp -d and lpoptions -p take it.
  const std::size_t slash = queue.find('/');
  const std::string printer = queue.substr(0, slash);
  const std::string instance = slash == std::string::npos ? "" : queue.substr(slash + 1);
  // The queue with its state and the options set for it.
  cups_dest_t* dest = namedDestination(lib, http, printer.empty() ? nullptr : printer.c_str(),
                                       instance.empty() ? nullptr : instance.c_str());
  if (dest == nullptr) return std::nullopt;
  if (!conversation.mayWait()) {
    lib.freeDests(1, dest);
    return std::nullopt;
  }
  if (isClass(lib, dest)) {
    std::optional<Destination> found = classDestination(lib, http, conversation, dest);
    lib.freeDests(1, dest);
    if (conversation.sessionEnded()) return std::nullopt;
    return found;
  }
  const std::string_view model = optionOf(lib, dest, "printer-make-and-model");
  // What a queue with a driver takes and its sheets; a raw queue has none.
  cups_dinfo_t* info = model == kRawModel ? nullptr : lib.copyDestInfo(http, dest);
  Destination found;
  found.name = dest->name;
  found.ready = conditionOf(lib, dest) == PrinterCondition::ready;
  found.kind = queueKind(
      model, info != nullptr ? documentFormats(lib, http, dest, info) : std::vector<std::string>());
  if (found.kind == QueueKind::unusable) found.ready = false;
  JobOptions chosen = jobChoices(dest);
  if (found.kind == QueueKind::page) {
    const std::optional<PageArea> page = info != nullptr && conversation.mayWait()
                                             ? jobPage(lib, http, dest, info, chosen)
                                             : std::nullopt;
    found.options = textLayoutOptions(page.value_or(kUnknownPage), chosen);
  }
  for (auto& [name, value] : chosen) setOption(found.options, std::move(name), std::move(value));
  if (info != nullptr) lib.freeDestInfo(info);
  lib.freeDests(1, dest);
  // A queue with a driver whose description did not come in time is not
  // known well enough to print on.
  const bool late =
      model != kRawModel && info == nullptr && Clock::now() >= conversation.deadline();
  if (conversation.sessionEnded() || late) return std::nullopt;
  return found;
}

std::optional<PrinterCondition> printerNow(const CupsLibrary& lib, http_t* http,
                                           const std::string& name) {
  cups_dest_t* dest = namedDestination(lib, http, name.c_str(), nullptr);
  if (dest == nullptr) return std::nullopt;
  const PrinterCondition condition = conditionOf(lib, dest);
  lib.freeDests(1, dest);
  return condition;
}

}  // namespace zanto
