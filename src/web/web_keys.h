// A browser's keyboard event as the program's keys: the same (character, scan
// code) pairs the terminal build decodes, so the program cannot tell them apart.
#pragma once

#include <string_view>
#include <vector>

#include "console/key_names.h"
#include "console/keys.h"

namespace zanto {

// `key` is the event's key value ("a", "ArrowLeft", "F5", "Enter") as UTF-8.
// Gives the program's key; none when the event is the browser's own: Meta
// and Alt combinations, Ctrl with any character but C (*Break*), a function
// key, Shift or Ctrl with Insert or Delete, Ctrl with a named key the line
// editor has no use for, a lone modifier, or a character that code page 437
// lacks.
std::vector<Key> keysForBrowserEvent(std::string_view key, KeyModifiers modifiers, bool meta);

}  // namespace zanto
