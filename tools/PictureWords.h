// What the tool says of a whole-map picture that could not be made: the
// render library reports a kind and its numbers; the words, which name the
// tool's own options, are the tool's.
#pragma once

#include <string>

#include "render/WholeMapPicture.h"

namespace kzm::tool {

std::string Describe(const PictureProblem& problem);

}  // namespace kzm::tool
