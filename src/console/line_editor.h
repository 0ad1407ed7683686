// The line editor of lineInput and inputNumber: one entry typed and edited
// on the console's screen with its keys, until Enter.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/keys.h"

namespace zanto {

class Console;

// Writes the prompt and edits one line until Enter; Ctrl-C ends the program
// with *Break*. The cursor stays at the edit position when `accepted` takes
// the text, and goes behind the text when it does not.
std::string editLine(Console& console, std::string_view prompt,
                     const std::function<bool(const std::string&)>& accepted);

// True when the line editor does something with the key other than typing,
// ignoring or refusing it: a backend that shares the keyboard with others
// (a browser) leaves every other control key to them.
bool editorActsOn(Key key);

}  // namespace zanto
