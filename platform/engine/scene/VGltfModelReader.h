#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class VBaseMesh;
class VTextureObject;

// Reads a glTF 2.0 model (.gltf JSON or .glb binary) into a VBaseMesh: the
// triangles of every mesh of the default scene placed in model space by the
// node hierarchy, one surface per material (base colour texture and factor,
// alpha mode and cut-off, double-sidedness, and the shader effect named in
// the material's extras as "effect" with "effectParams"), the nodes as the
// model's bones, skins, and the animations as named sequences.
//
// glTF's axes (y up, the model's front along +z) are turned into the
// engine's (z up, front along +x): x_engine = z, y_engine = x, z_engine = y.
//
// External files (buffers, images) are named relative to the model's folder
// and must stay inside the data folders: names that climb above the data
// root, absolute names and other schemes are refused. Embedded PNG and JPEG images become textures of
// their own (within the pixel budgets below); external images are loaded as
// textures by their data path, so that texture swaps by file name work on
// them.
class VGltfModelReader {
public:
  // The most pixels the embedded images of one model decode to together (64
  // MiB of RGBA, a 4096 x 4096 texture); an image that would go beyond it,
  // or beyond what the scene has left, is left out with a warning and its
  // surfaces go without a texture.
  static constexpr std::size_t MaxModelPixels = std::size_t(16) << 20;

  struct Files {
    // Reads a file by data path (buffers); false with the reason when it
    // cannot; null: none can be read.
    std::function<bool(const std::string& path, std::vector<unsigned char>& bytes, std::string& error)>
        readFile;
    // A texture by data path; null or a null result: the surface keeps no texture.
    std::function<VTextureObject*(const std::string& path)> loadTexture;
    // A texture from decoded pixels (embedded images) under a name.
    std::function<VTextureObject*(const std::string& name, int width, int height, const std::uint8_t* rgba)>
        createTexture;
    // Pixels the embedded images of the models of one scene may still
    // decode, shared by every model read for it and lessened by each image
    // decoded; null: no budget beside the model's own.
    std::size_t* scenePixelsLeft = nullptr;
    // The pixels this model's embedded images may decode to together.
    std::size_t modelPixels = MaxModelPixels;
  };

  // False with the reason in `error` when the bytes are no usable model
  // (the mesh keeps what it had then); `warnings` collects what was skipped.
  static bool read(VBaseMesh& mesh, const unsigned char* bytes, std::size_t size, const char* fileName,
                   const Files& files, std::string& error, std::vector<std::string>& warnings);

  // The data path of `uri` seen from the model file's folder, with "%xx"
  // escapes decoded; false for names that would leave the data folders.
  static bool resolveUri(const char* modelFile, const std::string& uri, std::string& path);
};
