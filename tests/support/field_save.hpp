#pragma once
// A save as the game writes one, for runner plays that start in the field: the player at (x, y),
// English texts, Biscuit in the line (flag 43, place 1), the prologue seen (flag 60), and the
// flags a play needs besides.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "engine/store/preference_store.hpp"

namespace testing_support {

inline void writeFieldSave(const std::filesystem::path& dir, float x, float y, std::initializer_list<int> flags = {},
                           int saves = 1) {
  engine::PreferenceStore store(dir);
  store.setInt("ST", saves);
  store.setFloat("PSPX", x);
  store.setFloat("PSPY", y);
  for (int flag : {43, 60}) store.setInt("F" + std::to_string(flag), 1);
  for (int flag : flags) store.setInt("F" + std::to_string(flag), 1);
  store.setInt("P1", 1);
  store.setInt("language", 2);
  EXPECT_TRUE(store.flush()) << "the save in " << dir;
}

}  // namespace testing_support
