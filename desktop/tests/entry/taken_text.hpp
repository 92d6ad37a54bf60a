#pragma once

#include <gtest/gtest.h>

#include <string>

#include "deskpilot/deskpilot.h"

namespace deskpilot::testing {

// Takes ownership of a text an entry point returned: its contents, freed.
inline std::string take(char* text) {
  EXPECT_NE(text, nullptr);
  std::string out = text ? text : "";
  dp_free(text);
  return out;
}

}  // namespace deskpilot::testing
