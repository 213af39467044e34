#pragma once
#include <string>
#include <vector>

#include "GenModel.h"
#include "engine/render/VDdsImage.h"

// Every placeholder model and texture the game's content names, made from
// code. Paths are relative to the data folder.
struct Catalog {
  struct Model {
    std::string path; // e.g. "models/buggy/bodies/rusty.glb"
    GenModel model;
  };
  struct Texture {
    std::string path; // e.g. "models/buggy/bodies/rusty_player1.dds"
    VDdsImage image;
  };
  std::vector<Model> models;
  std::vector<Texture> textures;

  // Builds the whole catalogue.
  static Catalog build();
  // Writes every file below `folder`; false with a reason.
  bool writeAll(const std::string& folder, std::string& error) const;
};
