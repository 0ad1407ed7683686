// The two ways a number becomes text: a picture of fixed width, or the plain form.
#pragma once

#include <string>
#include <string_view>

namespace zanto {

std::string formatPicture(std::string_view picture, float value);
std::string formatPlainNumber(float value);

}  // namespace zanto
