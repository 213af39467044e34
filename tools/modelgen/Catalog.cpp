/*
 * Builds the catalogue by running each model family on one Builder, which appends to models and
 * textures. Then writes every texture, encoded by its image, before every model, converted to GLB.
 */
#include "Catalog.h"

#include <filesystem>
#include <fstream>

#include "CatalogKit.h"
#include "GltfWriter.h"

Catalog Catalog::build() {
  Catalog cat;
  catalog::Builder b{cat};
  catalog::buggies(b);
  catalog::enemies(b);
  catalog::pickUpsAndProps(b);
  catalog::bosses(b);
  catalog::characters(b);
  catalog::shop(b);
  return cat;
}

bool Catalog::writeAll(const std::string& folder, std::string& error) const {
  namespace fs = std::filesystem;
  auto write = [&](const std::string& rel, const std::vector<std::uint8_t>& bytes) {
    fs::path path = fs::path(folder) / rel;
    std::error_code ec;
    // A failure here is ignored through ec and shows up instead as the stream failing below.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
      error = "cannot write " + path.string();
      return false;
    }
    return true;
  };
  // Writing stops at the first file that fails; files written before it stay on disk.
  for (const Texture& t : textures) {
    if (!write(t.path, t.image.encode()))
      return false;
  }
  for (const Model& m : models) {
    if (!write(m.path, GltfWriter::toGlb(m.model)))
      return false;
  }
  return true;
}
