// The trajectory report on the screen or the printer.
#pragma once

#include "calculator_state.h"
#include "output_channel.h"
#include "trajectory.h"

namespace zanto {

class Console;

}  // namespace zanto
