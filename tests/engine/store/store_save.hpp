#pragma once
// A save shaped like the game's: ~700 keys of all three types, every value derived from one
// generation number, so a mix of two saves is easy to see.

#include <string>

#include "engine/store/preference_store.hpp"

namespace store_save {

inline constexpr int kKeys = 700;

inline void write(engine::PreferenceStore& store, int generation) {
  store.setInt("generation", generation);
  for (int i = 0; i < 400; ++i) store.setInt("F" + std::to_string(i), generation);
  for (int i = 0; i < 200; ++i) store.setFloat("T" + std::to_string(i), static_cast<float>(generation) + 0.5f);
  for (int i = 0; i < kKeys - 601; ++i) store.setString("BL" + std::to_string(i), "gen-" + std::to_string(generation));
}

// The generation every key holds, or -1 when they disagree (or a key is missing).
inline int generationOf(const engine::PreferenceStore& store) {
  if (store.size() != static_cast<std::size_t>(kKeys)) return -1;
  int g = store.getInt("generation", -1);
  for (int i = 0; i < 400; ++i)
    if (store.getInt("F" + std::to_string(i), -2) != g) return -1;
  for (int i = 0; i < 200; ++i)
    if (store.getFloat("T" + std::to_string(i), -2) != static_cast<float>(g) + 0.5f) return -1;
  for (int i = 0; i < kKeys - 601; ++i)
    if (store.getString("BL" + std::to_string(i)) != "gen-" + std::to_string(g)) return -1;
  return g;
}

}  // namespace store_save
