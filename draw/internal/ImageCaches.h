// What the display keeps with an image in Image::DisplayCache, released with
// the image: a window's textures (platform/internal/ImageTextures.h) and the
// offscreen display's kept stretches, each made on first use, neither
// displacing the other.
//
// Internal to draw/ and platform/.
#pragma once

#include "core/Object.h"
#include "image/Image.h"

namespace kzm {

struct ImageCaches final : Object {
    Ref<Object> Textures;
    Ref<Object> Stretches;
};

// The image's caches, made on first use.
ImageCaches& CachesOf(const Image& image);

}  // namespace kzm
